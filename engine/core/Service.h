// The application's services under their global names. The application makes
// each service once, binds it for its lifetime and unbinds it at its end; no
// service binds itself. Reading a name nobody bound, or binding a name twice,
// is a bug in the composition and stops the program where it happens, never a
// switch that quietly skips work.
#pragma once

#include <utility>

[[noreturn]] void ServiceUnbound(const char* name);
[[noreturn]] void ServiceBoundTwice(const char* name);

template <class T>
class CServiceSlot {
public:
    explicit constexpr CServiceSlot(const char* name) : m_name(name) {}
    CServiceSlot(const CServiceSlot&) = delete;
    CServiceSlot& operator=(const CServiceSlot&) = delete;

    T& Get() const {
        if (!m_service) ServiceUnbound(m_name);
        return *m_service;
    }
    T* operator->() const { return &Get(); }
    T& operator*() const { return Get(); }
    // Only for the few callers whose composition may lack the service on
    // purpose (a headless tool has no device holder); everyone else reads it.
    bool IsBound() const { return m_service != nullptr; }
    bool Holds(const T& service) const { return m_service == &service; }

    void Bind(T& service) {
        if (m_service) ServiceBoundTwice(m_name);
        m_service = &service;
    }
    void Unbind(const T& service) {
        if (m_service == &service) m_service = nullptr;
    }
    // A test seam (tests/fixtures/ServiceStandIn.h): puts another object, or
    // none, in the slot and returns what it held, without the checks of Bind.
    // The application never calls it.
    T* Exchange(T* service) {
        T* previous = m_service;
        m_service = service;
        return previous;
    }

private:
    T* m_service = nullptr;
    const char* m_name;
};

// Each service's header ties its type to its name by specialising this.
template <class T>
CServiceSlot<T>& ServiceSlot();

// Holds one binding: made after the service, gone before it.
template <class T>
class CServiceBinding {
public:
    explicit CServiceBinding(T& service) : m_service(service) { ServiceSlot<T>().Bind(service); }
    ~CServiceBinding() { ServiceSlot<T>().Unbind(m_service); }
    CServiceBinding(const CServiceBinding&) = delete;
    CServiceBinding& operator=(const CServiceBinding&) = delete;

private:
    T& m_service;
};

// A service bound for exactly its own lifetime: how the application holds its
// services, and how a test holds the ones the code under test reads.
template <class T>
class CBound : public T {
public:
    template <class... Args>
    explicit CBound(Args&&... args) : T(std::forward<Args>(args)...), m_binding(*this) {}

private:
    CServiceBinding<T> m_binding;
};

#define QOR_SERVICE_SLOT(Type, name)                             \
    extern CServiceSlot<Type> name;                              \
    template <>                                                  \
    inline CServiceSlot<Type>& ServiceSlot<Type>() {             \
        return name;                                             \
    }
