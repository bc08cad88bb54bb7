/*
 * Trims the C library heap's free pages when built with glibc.
 */
#include "core/FreeMemory.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void returnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
