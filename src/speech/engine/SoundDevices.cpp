#include "engine/SoundDevices.h"

#include <QAudioDevice>
#include <QMediaDevices>

bool SoundCardPresent()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
