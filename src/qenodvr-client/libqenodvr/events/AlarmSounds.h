#pragma once

#include <string>

// The alarm sounds of the video windows: a check that the machine can play
// sound at all, and a play by file name that does not wait and replaces the
// sound still playing. Tests hand in a recording one.
namespace qenodvr {

class AlarmSounds {
public:
    virtual ~AlarmSounds() = default;
    // True when the machine has a sound output.
    virtual bool HasOutput() = 0;
    // Starts the file's sound; a file that cannot be read plays a short
    // default sound. Returns at once.
    virtual void Play(const std::string& file) = 0;
};

// The machine's sound output.
AlarmSounds& MachineAlarmSounds();

}  // namespace qenodvr
