#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The header of a WAV stream of 32-bit float samples as ffmpeg writes it into a pipe, where the sizes
// of the whole and of its data are not known in advance (ffmpeg writes placeholders; the samples run
// to the end of the stream).
//
// Read: the "RIFF" ... "WAVE" opening, then chunks (four-character id, little-endian 32-bit size, the
// contents, a pad byte after an odd size) up to the "data" chunk, whose size is not looked at. A "fmt "
// chunk must come first of the two and describe IEEE float samples of 32 bits, as the plain float
// format (tag 3) or the extensible one (tag 0xFFFE) with the float sub-format; channels and rate must
// be above 0. Other chunks (ffmpeg's "LIST" of tags) are skipped.
struct FloatWavHeader {
    int sampleRate = 0;       // Hz
    int channels = 0;         // samples per frame, interleaved
    qsizetype dataOffset = 0; // bytes before the first sample

    enum class Reading {
        Complete,   // the header is known
        Incomplete, // more bytes are needed
        Invalid,    // not a WAV stream of 32-bit floats
    };

    // Reads the header from the stream's first bytes.
    static Reading read(QByteArrayView head, FloatWavHeader *header);
};
