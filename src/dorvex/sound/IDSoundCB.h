#pragma once

// The client of a CStreamNotifySound: it refills the ring and hears when the
// last sound has been played.
class IDSoundCB {
public:
    // The ring has room: write chunks with filled_with_one_chunk while
    // check_if_put_the_chunk allows. On the sound's notification thread after
    // chunk boundaries (several boundaries passed while the client was busy
    // give one call), and on the caller's thread from a Play on an idle sound.
    virtual void OnFillChunk() = 0;
    // The last data chunk has been played; called from inside
    // filled_with_one_chunk, on whichever thread fills.
    virtual void OnPlayEnd() = 0;

protected:
    ~IDSoundCB() = default;
};
