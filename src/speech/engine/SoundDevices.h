#pragma once

// True when at least one audio output device is present.
bool SoundCardPresent();
