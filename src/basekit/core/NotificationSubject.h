#pragma once

#include <vector>

namespace Zelto {

class NotificationSubject;

/// Is told when a subject changes, and reads the details from the subject. It leaves its subjects when it is
/// destroyed; a copy observes nothing.
class NotificationObserver {
public:
    NotificationObserver() = default;
    NotificationObserver(const NotificationObserver&) {}
    NotificationObserver& operator=(const NotificationObserver&) { return *this; }
    virtual ~NotificationObserver();

    /// `data` is what the observer was registered with.
    virtual void Update(NotificationSubject* subject, void* data) = 0;

private:
    friend class NotificationSubject;
    std::vector<NotificationSubject*> mSubjects;
};

/// Tells its observers of changes, at once and in the order in which they were registered. While being told, an
/// observer may register and unregister any observer, and may destroy itself or the subject. A copy has no observers.
/// Not thread-safe.
class NotificationSubject {
public:
    NotificationSubject() = default;
    NotificationSubject(const NotificationSubject&) {}
    NotificationSubject& operator=(const NotificationSubject&) { return *this; }
    virtual ~NotificationSubject();

    /// Registering again only replaces the data.
    virtual void Register(NotificationObserver* observer, void* data = nullptr);
    virtual void UnRegister(NotificationObserver* observer);
    virtual void Notify();
    bool HasObservers() const { return !mRegistrations.empty(); }

private:
    struct Registration {
        NotificationObserver* observer;
        void* data;
    };
    struct Round;

    std::vector<Registration> mRegistrations;
    /// The innermost Notify that is under way.
    Round* mRound = nullptr;
};

}  // namespace Zelto
