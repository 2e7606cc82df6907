#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "basekit/locale/LocaleType.h"
#include "engine/impexp/spreadsheet/xlsxwrite/Printable.h"
#include "engine/impexp/spreadsheet/xlsxwrite/XMLEmitter.h"

// The lists of the styles part (number formats, fonts, fills, borders, alignments and cell formats) as process-wide
// registries: an object enters the registry of its kind when it is made and leaves it when it is destroyed, and its
// id is its position. The registries guard nothing themselves: `ooxml::Style::sExcelMutex` does, held by each open
// package and reader.

namespace Zelto::tools {

/// The objects of one kind, in the order they were made. Equal objects are not merged.
template <typename T>
class Registry {
public:
    class NotFound : public std::runtime_error {
    public:
        NotFound() : std::runtime_error("Object not registered") {}
    };

    static Registry& getInstance() {
        static Registry instance;
        return instance;
    }

    void add(const T* object) { mObjects.push_back(object); }
    /// Leaves an object that is not registered alone; the entries after it move down by one.
    void remove(const T* object) {
        const auto found = std::find(mObjects.begin(), mObjects.end(), object);
        if (found != mObjects.end()) mObjects.erase(found);
    }
    /// The object's position; throws `NotFound` when it is not registered.
    uint32_t getId(const T* object) const {
        const auto found = std::find(mObjects.begin(), mObjects.end(), object);
        if (found == mObjects.end()) throw NotFound();
        return static_cast<uint32_t>(found - mObjects.begin());
    }
    const std::vector<const T*>& objects() const { return mObjects; }
    size_t size() const { return mObjects.size(); }

private:
    Registry() = default;
    std::vector<const T*> mObjects;
};

}  // namespace Zelto::tools

namespace Zelto::ooxml {

/// Enters the registry of its kind when made and leaves it when destroyed. The registry holds the objects as this
/// base, which is all there is of them while they are being made or destroyed.
template <typename T>
class Registered : public xml::XMLPrintable, tools::non_copyable {
public:
    using Entries = tools::Registry<Registered>;

    uint32_t registryId() const { return Entries::getInstance().getId(this); }

protected:
    Registered() { Entries::getInstance().add(this); }
    ~Registered() override { Entries::getInstance().remove(this); }
};

/// A number format. Its id is 0 (the built-in general format, not listed) at position 0 or for the code "GENERAL",
/// else 164 + its position.
class NumFmt final : public Registered<NumFmt> {
public:
    static constexpr uint32_t kFirstCustomId = 164;

    explicit NumFmt(std::string code) : mCode(std::move(code)) {}
    const std::string& code() const { return mCode; }
    uint32_t getId() const;
    /// Nothing for id 0; else an empty "numFmt" with "formatCode" and "numFmtId".
    void print(xml::Element& parent) const override;

private:
    std::string mCode;
};

class Font : public Registered<Font> {
public:
    Font(bool bold, int32_t size, int32_t themeColor, std::string name, int32_t family, std::string scheme);

    /// The two fonts that every package uses, made when first asked for, normal first (ids 0 and 1).
    static const Font& normal();
    static const Font& bold();

    void setNameAndSize(const std::string& name, int32_t size);
    const std::string& name() const { return mName; }
    int32_t size() const { return mSize; }
    bool isBold() const { return mBold != 0; }
    void print(xml::Element& parent) const override;

private:
    int32_t mBold;
    int32_t mSize;
    int32_t mThemeColor;
    std::string mName;
    int32_t mFamily;
    std::string mScheme;
};

/// The normal and bold fonts, whose face and size follow the system's language.
class FontInstance final : public Font {
public:
    explicit FontInstance(bool bold);

    /// Sets both fonts for the system's language on the first call, then answers one of them.
    static const Font& GetFont(bool bold);
    static void SetFontForLanguage(LocaleType language);

    static FontInstance& sNormalFont();
    static FontInstance& sBoldFont();
};

class Fill final : public Registered<Fill> {
public:
    explicit Fill(std::string patternType) : mPatternType(std::move(patternType)) {}
    /// "none" and "gray125", made together, in that order (ids 0 and 1).
    static const Fill& none();
    static const Fill& gray();
    void print(xml::Element& parent) const override;

private:
    std::string mPatternType;
};

class Border final : public Registered<Border> {
public:
    static const Border& none();
    void print(xml::Element& parent) const override;
};

class AlignmentImpl final : public Registered<AlignmentImpl> {
public:
    explicit AlignmentImpl(std::string horizontal) : mHorizontal(std::move(horizontal)) {}
    /// "alignment" with "horizontal" and "vertical" = "top".
    void print(xml::Element& parent) const override;

private:
    std::string mHorizontal;
};

/// A cell format: it points to its parts and owns none of them.
class CellXfs final : public Registered<CellXfs> {
public:
    CellXfs(const NumFmt& format, const Font& font, const AlignmentImpl& alignment, bool applyAlignment,
            bool applyNumberFormat, bool applyFont);
    void print(xml::Element& parent) const override;

private:
    const NumFmt* mNumFmt;
    const Font* mFont;
    const Fill* mFill;
    const Border* mBorder;
    uint64_t mFormatId = 0;
    const AlignmentImpl* mAlignment;
    bool mApplyAlignment;
    bool mApplyNumberFormat;
    bool mApplyFont;
};

/// Owns one number format made from a code.
class Format : tools::non_copyable {
public:
    explicit Format(const std::string& code) : mNumFmt(code) {}
    const NumFmt& numFmt() const { return mNumFmt; }

    /// "General", "@", "mm/dd/yyyy", "[hh]:mm:ss", "mm/dd/yyyy hh:mm:ss" and "Yes";"Yes";"No", made on first use.
    static const Format& general();
    static const Format& text();
    static const Format& date();
    static const Format& time();
    static const Format& timestamp();
    static const Format& boolean();

private:
    NumFmt mNumFmt;
};

/// Points to one registered alignment.
class Alignment {
public:
    explicit Alignment(const AlignmentImpl& impl) : mImpl(&impl) {}
    const AlignmentImpl& impl() const { return *mImpl; }

    static const Alignment& general();
    static const Alignment& left();
    static const Alignment& right();
    static const Alignment& center();

private:
    const AlignmentImpl* mImpl;
};

/// The style a writer gives to cells: a cell format with its font, alignment and number format.
class Style : tools::non_copyable {
public:
    /// The format is not owned.
    Style(const Font& font, const Alignment& alignment, const Format& format, bool applyAlignment,
          bool applyNumberFormat, bool applyFont);
    /// Owns the format; the normal font and all three apply flags.
    Style(std::unique_ptr<Format> format, const Alignment& alignment);
    ~Style();

    /// The cell format's position, in decimal: a cell's "s".
    std::string getStyleId() const;

    /// The presets, made by `Startup` in this order and kept for the life of the process.
    static const Style& NormalStyle();
    static const Style& columnName();
    static const Style& text();
    static const Style& general();
    static const Style& date();
    static const Style& time();

    /// Locks `sExcelMutex` into `lock` (releasing what it held) when the storage engine asks for the lock; otherwise
    /// leaves the lock alone.
    static void GrabExcelMutex(std::unique_lock<std::recursive_mutex>& lock);
    /// Makes the preset styles once per process, under `sExcelMutex`.
    static void Startup();
    static void Shutdown() {}

    static std::recursive_mutex sExcelMutex;

private:
    std::unique_ptr<Format> mFormat;
    std::unique_ptr<CellXfs> mCellXfs;
};

/// The one cell style of the styles part, "Normal", on style format 0.
struct CellStyle {
    std::string name;
    uint32_t formatId;
    uint32_t builtinId;
    static const CellStyle& normal();
};

/// The one style format of the styles part, on the first number format, font, fill and border.
struct CellStyleXfs {
    uint32_t numFmtId;
    uint32_t fontId;
    uint32_t fillId;
    uint32_t borderId;
    static const CellStyleXfs& normal();
};

/// The styles part, printed from what the registries hold at that moment, with the one style format and cell style
/// that the cell formats stand on.
class Styles final : public tools::Printable {
public:
    void print(std::ostream& stream) const override;
};

}  // namespace Zelto::ooxml
