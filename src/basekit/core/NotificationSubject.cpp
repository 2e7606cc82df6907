#include "basekit/core/NotificationSubject.h"

#include <algorithm>

namespace Zelto {

/// The registrations that one call of Notify has yet to tell.
struct NotificationSubject::Round {
    explicit Round(NotificationSubject& notifying)
        : subject(&notifying), outer(notifying.mRound), end(notifying.mRegistrations.size()) {
        subject->mRound = this;
    }
    ~Round() {
        if (subject) subject->mRound = outer;
    }

    NotificationSubject* subject;  ///< null once it is destroyed
    Round* outer;
    size_t next = 0;
    size_t end;
};

NotificationObserver::~NotificationObserver() {
    while (!mSubjects.empty()) mSubjects.back()->NotificationSubject::UnRegister(this);
}

NotificationSubject::~NotificationSubject() {
    for (Round* round = mRound; round; round = round->outer) round->subject = nullptr;
    for (const Registration& registration : mRegistrations) std::erase(registration.observer->mSubjects, this);
}

void NotificationSubject::Register(NotificationObserver* observer, void* data) {
    if (!observer) return;
    const auto found = std::ranges::find(mRegistrations, observer, &Registration::observer);
    if (found != mRegistrations.end()) {
        found->data = data;
        return;
    }
    mRegistrations.push_back({observer, data});
    observer->mSubjects.push_back(this);
}

void NotificationSubject::UnRegister(NotificationObserver* observer) {
    const auto found = std::ranges::find(mRegistrations, observer, &Registration::observer);
    if (found == mRegistrations.end()) return;
    const size_t index = found - mRegistrations.begin();
    for (Round* round = mRound; round; round = round->outer) {
        round->next -= index < round->next;
        round->end -= index < round->end;
    }
    mRegistrations.erase(found);
    std::erase(observer->mSubjects, this);
}

void NotificationSubject::Notify() {
    for (Round round(*this); round.subject && round.next < round.end;) {
        const Registration registration = mRegistrations[round.next++];
        registration.observer->Update(this, registration.data);
    }
}

}  // namespace Zelto
