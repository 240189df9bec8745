#pragma once

// The program's one object of type T, registered by whoever owns it: the application's services
// object, or a test that made the object itself. Nothing is created here. A registration lasts as
// long as the TCurrentInstance object; registrations nest (the inner one wins until it ends).
template <class T>
class TCurrentInstance
{
public:
    explicit TCurrentInstance(T &object) : m_previous(s_current) { s_current = &object; }
    ~TCurrentInstance() { s_current = m_previous; }
    TCurrentInstance(const TCurrentInstance &) = delete;
    TCurrentInstance &operator=(const TCurrentInstance &) = delete;

    // Null while nobody registered one.
    static T *Current() { return s_current; }

private:
    T *m_previous;
    static inline T *s_current = nullptr;
};
