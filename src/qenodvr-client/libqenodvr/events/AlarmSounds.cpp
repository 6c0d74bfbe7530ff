/*
 * Implements the alarm sound interface by handing each call to the platform's sound layer.
 */
#include "qenodvr-client/libqenodvr/events/AlarmSounds.h"

#include "platform/sound/SoundDevice.h"

namespace qenodvr {

namespace {

class MachineSounds final : public AlarmSounds {
public:
    bool HasOutput() override { return platform::sound::CurrentBackend().HasOutputDevice(); }
    void Play(const std::string& file) override { platform::sound::PlayAlarmSound(file); }
};

}  // namespace

AlarmSounds& MachineAlarmSounds() {
    // Built at the first call and shared by all callers, who must not delete it.
    static MachineSounds sounds;
    return sounds;
}

}  // namespace qenodvr
