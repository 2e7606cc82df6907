#pragma once

namespace Zelto {

/// Decides whether a theme of some version is to be reloaded from a folder: when the folder's version is higher.
class ThemeVersionComparator {
public:
    explicit ThemeVersionComparator(int version) : mVersion(version) {}
    virtual ~ThemeVersionComparator() = default;

    virtual bool Compare(int candidate) const { return mVersion < candidate; }

protected:
    int mVersion;
};

/// Also reloads a theme from a folder of the same version.
class RecoverComparator final : public ThemeVersionComparator {
public:
    using ThemeVersionComparator::ThemeVersionComparator;

    bool Compare(int candidate) const override { return mVersion <= candidate; }
};

}  // namespace Zelto
