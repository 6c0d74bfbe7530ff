#pragma once

// Stream kinds of a VQ5 file.
enum VQ5MEDIA_TYPE {
    VQ5MEDIA_NONE = -1,
    VQ5MEDIA_AUDIO = 0,
    VQ5MEDIA_VIDEO = 1,
    // Video whose stream carries a privacy mask and whose payloads are scrambled.
    VQ5MEDIA_SCRAMBLED_VIDEO = 2,
};

class CVQ5Stream {
public:
    CVQ5Stream() = default;
    explicit CVQ5Stream(VQ5MEDIA_TYPE type) : m_type(type) {}
    virtual ~CVQ5Stream() = default;
    CVQ5Stream(const CVQ5Stream&) = delete;
    CVQ5Stream& operator=(const CVQ5Stream&) = delete;

    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    VQ5MEDIA_TYPE GetType() const { return m_type; }
    void SetType(VQ5MEDIA_TYPE type) { m_type = type; }
    bool IsVideo() const { return m_type == VQ5MEDIA_VIDEO || m_type == VQ5MEDIA_SCRAMBLED_VIDEO; }

private:
    int m_id = -1;
    VQ5MEDIA_TYPE m_type = VQ5MEDIA_NONE;
};
