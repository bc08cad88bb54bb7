#pragma once

#include "audio/DR14Analyzer.h"
#include "audio/WaveformGenerator.h"
#include "services/GenreEnricher.h"
#include "services/LyricsService.h"

// The tables of the jobs that the program's windows ask for at about the same moment and that each run
// once however many ask (see RunningJobs): the DR measurements of the playing file, the album scans and
// the edition pages, the waveforms of the playing file, the genre look-ups of the library passes and the
// lyrics look-ups of the lyrics views. The program's PlayerStates holds them; a copy is the same tables.
// (The covers' look-ups have a table of their own, in the web cover look-up the program installs.)
struct RunningWork {
    DR14Analyzer::Measurements measurements;
    WaveformGenerator::Extractions waveforms;
    GenreEnricher::LookUps genres;
    LyricsService::LookUps lyrics;
};
