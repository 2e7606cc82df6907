#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "datacore/store/Keys.h"
#include "engine/impexp/spec/TFTranslationData.h"

namespace Zelto {

class DBCatalogItemList;
class DBFileUser;
class HBPosition;
class ScriptStep;
class SwapIStream;
class SwapOStream;
class TF_XML_Results;
struct TF_XML_Result;

/// The format of an import's source or an export's target, with its settings. Text and dBase files need no more than
/// this class. A profile is kept as the remembered settings of a table, in a script step, and in the XML of a step.
class TFTranslationProfile {
public:
    using XMLResults = RefCountedObjPtr<TF_XML_Results>;

    /// Only ODBC profiles use and store flags.
    enum FlagValues : uint16_t {
        kSuppressDialog = 0x8,
        kSpecifyDSN = 0x10,
        kForImport = 0x20,
        kSaveCredentials = 0x40,
        kForgetCredentials = 0x100,  ///< After their use, unless kSaveCredentials is set.
        kForScript = 0x200,
        kHasODBCAuthCalc = 0x400,  ///< The user name and the password are calculations of the step.
    };
    enum class DisplayVariant { kSourceKind = 0, kShortName = 1, kDisplay = 2, kPrint = 3 };

    /// A formula of an XML element that no file could keep as written (DBCalcParse::ExceedsLimits), as the document
    /// writes it, and why.
    struct UnkeptFormula {
        unistring formula;
        Error why;
    };

    static constexpr int kNoNamesRow = -1;
    static constexpr int kNoDelimiterChoice = -1;

    explicit TFTranslationProfile(QuadChar type = TFTranslationData::FTNone, int fieldNameRow = kNoNamesRow);
    virtual ~TFTranslationProfile() = default;

    /// Null for a type that has no profile.
    static std::unique_ptr<TFTranslationProfile> Create(QuadChar type);
    /// From its XML element. Never null: an unknown type gives a plain profile of that type.
    static std::unique_ptr<TFTranslationProfile> Create(const XMLResults& results, const TF_XML_Result* node,
                                                        const DBCatalogItemList& items, const ScriptStep& step);
    /// What `Write(position, key)` stored; null when that is missing or damaged.
    static std::unique_ptr<TFTranslationProfile> Create(const HBPosition& position, const HBAbstractKey& key);
    /// The table's remembered settings for the type, else its defaults. `settings` is KImportOrder or KExportOrder.
    static std::unique_ptr<TFTranslationProfile> Create(const DBFileUser& file, const HBSerialKey<>& table,
                                                        const HBAbstractKey& settings, QuadChar type);
    /// The type that was saved last for the table. The delimiter is left alone unless the table has one for all types.
    static QuadChar GetFileType(const DBFileUser& file, const HBSerialKey<>& table, const HBAbstractKey& settings,
                                int& choice, unistring& delimiter);
    /// FTAllAvailable when no profile is stored there.
    static QuadChar GetFileType(const HBPosition& position, const HBAbstractKey& key);

    QuadChar GetFileType() const { return mFileType; }
    uint16_t GetFlags() const { return mFlags; }
    bool HasFlag(FlagValues flag) const { return (mFlags & flag) != 0; }
    void SetFlag(FlagValues flag, bool on) { mFlags = on ? mFlags | flag : mFlags & ~flag; }
    /// The row of the source, from 0, that holds the field names; or kNoNamesRow.
    int GetFieldNameRow() const { return mFieldNameRow; }
    void SetFieldNameRow(int row) { mFieldNameRow = static_cast<int16_t>(row); }
    /// False, leaving both alone, when no delimiter was chosen.
    virtual bool GetFieldDelimiter(int& choice, unistring& text) const;
    virtual void SetFieldDelimiter(int choice, const unistring& text);

    /// The body. A read that fails keeps what it had read until then.
    virtual bool Read(SwapIStream& in);
    virtual void Write(SwapOStream& out) const;
    virtual bool Read(const XMLResults& results, const TF_XML_Result* node, const DBCatalogItemList& items,
                      const ScriptStep& step);
    virtual void Write(const XMLResults& results, TF_XML_Result* node) const;
    /// The formulas that the last read of an XML element could not keep as written: each is kept as a comment, and
    /// the reader of the document fails over it.
    const std::vector<UnkeptFormula>& GetUnkeptFormulas() const { return mUnkeptFormulas; }
    /// What a step keeps beside the body: the delimiter, and calculations.
    virtual void Read(const DBCatalogItemList& items, const ScriptStep& step);
    virtual void Write(DBCatalogItemList& items, ScriptStep& step) const;
    /// The type and the body.
    void Write(const HBPosition& position, const HBAbstractKey& key) const;
    /// Remembers the profile for the table, as the one used last.
    void Save(const DBFileUser& file, const HBSerialKey<>& table, const HBAbstractKey& settings) const;

    // Up to three names, each after its prompt, describe a profile. Those that it lacks are empty.
    virtual void GetDisplayNamePrompt(unistring& out, DisplayVariant) const { out.clear(); }
    virtual void GetDisplayName(unistring& out, DisplayVariant) const { out.clear(); }
    virtual void GetDisplayNamePromptSecondary(unistring& out, DisplayVariant) const { out.clear(); }
    virtual void GetDisplayNameSecondary(unistring& out, DisplayVariant) const { out.clear(); }
    virtual void GetDisplayNamePromptTertiary(unistring& out, DisplayVariant) const { out.clear(); }
    virtual void GetDisplayNameTertiary(unistring& out, DisplayVariant) const { out.clear(); }
    /// Both append.
    virtual void GetPrintString(unistring& out) const { AppendNames(out, DisplayVariant::kPrint); }
    virtual void GetDisplayString(unistring& out) const { AppendNames(out, DisplayVariant::kDisplay); }
    /// The texts that the script editor shows in line. False for an index that has none.
    virtual bool GetScriptString(unsigned /*index*/, unistring& /*out*/) const { return false; }
    virtual void SetScriptString(unsigned /*index*/, const unistring& /*text*/) {}
    /// Appends prompt and name as one more item of a list, unless the name is empty.
    virtual void AppendString(unistring& out, const unistring& name, const unistring& prompt) const;

protected:
    static bool IsStepText(DisplayVariant variant) { return variant >= DisplayVariant::kDisplay; }
    static unistring Quoted(const unistring& text) { return u'"' + text + u'"'; }
    void SetFlags(uint16_t flags) { mFlags = flags; }
    std::vector<UnkeptFormula>& UnkeptFormulas() { return mUnkeptFormulas; }

private:
    void ReadDelimiter(const HBPosition& position, const HBAbstractKey& key);
    void WriteDelimiter(const HBPosition& position, const HBAbstractKey& key) const;
    void AppendNames(unistring& out, DisplayVariant variant) const;

    QuadChar mFileType;
    uint16_t mFlags = 0;
    int16_t mFieldNameRow;
    int32_t mDelimiterChoice = kNoDelimiterChoice;
    unistring mDelimiter = u"\t";
    std::vector<UnkeptFormula> mUnkeptFormulas;
};

}  // namespace Zelto
