#pragma once

#include <vector>

#include "basekit/core/QuadChar.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

/// The settings of an external object, in a form that only its provider knows.
class ExternalObjProperties {
public:
    virtual ~ExternalObjProperties() = default;
    virtual bool Read(SwapIStream& in) = 0;
    virtual bool Write(SwapOStream& out) const = 0;
};

/// An object that a provider draws: a web viewer or a chart.
class ExternalLayoutObject : public LayoutObject, public LayoutObjectExtendedAttrs {
public:
    /// Bits whose meaning is up to the provider.
    using ExternalObjFlagValues = uint16_t;

    ExternalLayoutObject();

    LayoutObjectType GetType() const override { return LayoutObjectType::kExternal; }
    unistring GetTypeName() const override;
    bool IsTabbable() const override { return true; }
    bool CanHaveScriptTrigger() const override { return true; }
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    /// The provider. The style follows it.
    QuadChar GetExternalTypeID() const { return mTypeID; }
    void SetExternalTypeID(QuadChar type);
    uint16_t GetExternalSubType() const { return mSubType; }
    void SetExternalSubType(uint16_t subType) { mSubType = subType; }
    ExternalObjFlagValues GetExternalFlags() const { return mExternalFlags; }
    void SetExternalFlags(ExternalObjFlagValues flags) { mExternalFlags = flags; }
    bool HasExternalFlag(ExternalObjFlagValues bits) const { return (mExternalFlags & bits) != 0; }
    void SetExternalFlag(ExternalObjFlagValues bits, bool on) { mExternalFlags = WithBits(mExternalFlags, bits, on); }

    bool GetExternalProperties(ExternalObjProperties& properties) const;
    /// When they fail to write themselves, the stored ones stay.
    bool SetExternalProperties(const ExternalObjProperties& properties);
    /// Appends the fields on which the object depends. False when their record is missing or damaged.
    bool GetExternalDependentFieldSpecList(std::vector<DBFieldSpec>& fields) const;
    /// Tells whether any was stored.
    bool SetExternalDependentFieldSpecList(const std::vector<DBFieldSpec>& fields);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    QuadChar mTypeID;
    uint16_t mSubType = 0;
    ExternalObjFlagValues mExternalFlags = 0;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
