#pragma once

#include "services/ReleaseIdentifier.h"

namespace test {

// Release look-ups that find nothing anywhere, reading a file's tags with `readFileTags`; for album pages
// whose tests are not about what the identification finds.
ReleaseIdentifier::LookUps lookUpsFindingNothing(ReleaseIdentifier::FileTagReader readFileTags);

} // namespace test
