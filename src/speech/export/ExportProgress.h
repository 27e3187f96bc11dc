#pragma once

#include "export/SoundFormat.h"

#include <QtGlobal>

#include <optional>

// Guesses for showing an export's progress: how large the rendering of a text grows, and what
// its steps cost against each other. The rendering reports no position of its own.

// Bytes that the speech of `characters` characters at `speed` words a minute takes in
// `format`: about 1230 samples a character at 175 words a minute, 22050 samples a second.
double EstimatedFileBytes(qsizetype characters, qint32 speed, SoundFormat format);

// The time a step takes against the rendering of the same speech: a copy, or a conversion
// into `format`.
double CopyCost();
double ConversionCost(SoundFormat format);

// The time left at the pace so far; nothing while there is too little to judge by.
std::optional<qint64> TimeLeftMs(qint64 elapsedMs, double fraction);
