#pragma once

#include "basekit/text/unistring.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"

namespace Zelto {

class LayoutObject;

/// The base through which a kind of object keeps its value among its records.
class ExtendedData : public IExtendedData {
public:
    explicit ExtendedData(LayoutObject& owner) : mOwner(owner) {}

    void LoadData(DBData& data) const override;
    void SaveData(const DBData& data) override;

protected:
    /// The value in quotes, its symbols made readable when it has some; empty for an empty value.
    unistring GetQuotedText(bool hasSymbols) const;

private:
    LayoutObject& mOwner;
};

}  // namespace Zelto
