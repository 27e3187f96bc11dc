#pragma once

// True when the sound server lists at least one output device. Asks the server and waits at
// most `timeoutMs` (2 s for SoundCardPresent) for its answer; a server that does not answer in time
// counts as present, since speaking waits for it and reports when it never comes.
bool SoundCardPresentWithin(int timeoutMs);
inline bool SoundCardPresent()
{
    return SoundCardPresentWithin(2000);
}
