#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/core/RefCountedObj.h"
#include "basekit/locale/Locale.h"
#include "datacore/calc/DBBindingEnv.h"
#include "datacore/calc/DBCalc.h"
#include "datacore/calc/DBCalcOptions.h"
#include "datacore/calc/DBExpressionEnv.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCalcFormula;
class DBCalcParse;
class DBCalcScan;
class DBTableAliasCatalog;
class FixPt;
class HBPosition;
class Text;
class unistring;

using DBCalcFormulaPtr = RefCountedObjPtr<DBCalcFormula>;

/// A compiled formula of one file, which must outlive it, and the context in which it is solved. Copies are cheap and
/// have their own context. `Solve` may be called from several threads at once, and from within another evaluation.
///
/// The static operations keep a formula as the value of one node, in tokens, so that its text follows renamed fields
/// and functions. Copying or deleting the node does that to the formula.
class DBCalcFormula : public RefCountedObj {
public:
    /// A null `tree` is the empty formula, whose value is empty.
    explicit DBCalcFormula(const DBFileUser& file, DBCalcPtr tree = nullptr, const HBSerialKey<5>& tableKey = KUnknown);
    ~DBCalcFormula() override = default;

    /// Checks, compiles and stores `text` with its styles; nothing changes when it does not parse. An empty text
    /// removes the formula. `options` are `DBCalcOption` bits.
    static Error Set(HBPosition& position, const HBAbstractKey& key, const Text& text, const HBSerialKey<5>& context,
                     const DBTableAliasCatalog& occurrences, const Locale& locale,
                     uint32_t options = DBCalcOption::kNone, const DBBindingEnv& bindings = {});
    /// The same with a parser of the caller's, which then knows where an error lies.
    static Error Set(HBPosition& position, const HBAbstractKey& key, const Text& text, const HBSerialKey<5>& context,
                     DBCalcParse& parser, uint32_t options = DBCalcOption::kNone, const DBBindingEnv& bindings = {});
    /// Stores the formula that is one field.
    static Error Set(HBPosition& position, const HBAbstractKey& key, const DBFieldSpec& field,
                     const HBSerialKey<5>& context);
    /// Stores the empty formula, which unlike a removed one can be read.
    static Error SetEmpty(HBPosition& position, const HBAbstractKey& key, const HBSerialKey<5>& context);
    static Error Delete(HBPosition& position, const HBAbstractKey& key);

    /// The text and the context. `kDataMissing`, with the text emptied, when nothing is stored.
    static Error Get(const HBPosition& position, const HBAbstractKey& key, Text& text, HBSerialKey<5>& context,
                     const DBTableAliasCatalog& occurrences, const Locale& locale);
    static Error Get(const HBPosition& position, const HBAbstractKey& key, Text& text, HBSerialKey<5>& context,
                     const DBCalcScan& scanner);
    /// Null when nothing is stored. A damaged formula is one that fails to solve.
    static DBCalcFormulaPtr Get(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key);
    /// The empty formula when nothing is stored.
    static DBCalcFormulaPtr GetAlways(const DBFileUser& file, const HBPosition& position, const HBAbstractKey& key);
    /// The tree alone; null when nothing is stored or the formula is empty.
    static DBCalcPtr LoadCalc(const HBPosition& position, const HBAbstractKey& key);
    /// A formula of any node of a tree.
    static DBCalcFormulaPtr ConvertToFormula(const DBFileUser& file, const DBCalc& node);

    /// Checks a text without storing it.
    static Error IsValid(std::u16string_view text, const HBSerialKey<5>& context,
                         const DBTableAliasCatalog& occurrences, const Locale& locale);
    /// The literal, quotes included, whose value is exactly `text`.
    static unistring QuoteText(std::u16string_view text);

    /// Keeps what solving needs and drops the rest; the text is empty from then on.
    static Error DeleteTextualPortion(HBPosition& position, const HBAbstractKey& key);
    /// Whether the stored formula names `field` (any field, for `KUnknown`) through one of `tables`.
    static bool UsesField(const HBPosition& position, const HBAbstractKey& key, std::span<const HBSerialKey<5>> tables,
                          const HBSerialKey<5>& field);
    /// Adds to `functions` each custom function that the tree calls itself, those in `functions` already passed over.
    static void AddCalledFunctions(const DBCalc& tree, std::vector<HBSerialKey<5>>& functions);
    /// The same for a formula as its node keeps it (`stored`, the value under a KFormula key), read from its tokens
    /// without compiling it: the bytes of most formulas show at once that they call none. What is no formula, or a
    /// damaged one, calls none.
    static void AddCalledFunctions(std::string_view stored, std::vector<HBSerialKey<5>>& functions);
    /// Adds to `names` each global variable ("$$name") that the tree names itself, those in `names` already passed
    /// over.
    static void AddGlobalVariables(const DBCalc& tree, std::vector<unistring>& names);
    /// Removes a stored formula that is damaged, and tells whether it did.
    static bool Recover(HBPosition& position, const HBAbstractKey& key);

    /// Compiles `text` into this object without storing it; a failure leaves the empty formula.
    Error Set(std::u16string_view text, const HBSerialKey<5>& context = KUnknown);

    DBCalcContext& GetContext() { return mContext; }
    const DBCalcContext& GetContext() const { return mContext; }
    const DBFileUser& GetFileUser() const { return *mFile; }
    const DBCalcPtr& GetTree() const { return mTree; }

    /// Always replaces `result`, in the file's locale: by the invalid value "?" when there is an error. Cursors convert
    /// to the records; without a record, fields are empty. Self is `self`, or else the field `selfField`, whose
    /// repetition is then the one being calculated.
    Error Solve(DBData& result, const DBCalcRecord* record = nullptr, const DBCalcRecord* portalRow = nullptr,
                const DBData* self = nullptr, const DBFieldSpec* selfField = nullptr,
                uint16_t summaryLevel = DBCalcRecord::kNoSummaryLevel) const;
    /// The same in an environment of the caller's, whose context is used in place of the formula's.
    Error Solve(DBData& result, const DBExpressionEnv& env) const;
    /// `Solve` for a record and a portal row alone, into a value that nothing the formula reads can reach (no variable,
    /// field or Self), such as a caller's scratch value: that is worked on in place, where `Solve` works on a value of
    /// its own and moves it over at the end. A value bound to a text is solved as `Solve` does.
    Error SolveInPlace(DBData& result, const DBCalcRecord* record, const DBCalcRecord* portalRow = nullptr) const;

    /// Whether there is nothing to evaluate; and whether that is because the text is all comment.
    bool IsEmpty() const { return !mTree; }
    bool IsOnlyComment() const { return mOnlyComment; }
    bool IsTextConstant(unistring* text = nullptr) const;
    bool IsNumericConstant(FixPt* number = nullptr) const;
    bool CalcHasTheDBOpcode(DBOpcode opcode) const;
    /// The fields on which the value depends, each once, those named by the custom functions that it calls included.
    std::vector<DBFieldSpec> GetAllFields() const;

private:
    /// Solves into `value`, which starts empty, in the system locale and without a file, as a new value does.
    Error Evaluate(DBData& value, const DBExpressionEnv& env) const;

    /// Where the variables that the tree reads were last found. A formula in a loop reads the same variables on every
    /// round, so the first thread that solves it keeps their slots; other threads, and a solve within its own, look
    /// them up. A copy, and a new tree, start with none.
    class VariableSlots {
    public:
        VariableSlots() = default;
        VariableSlots(const VariableSlots&) {}
        VariableSlots& operator=(const VariableSlots&) {
            Reset();
            return *this;
        }
        /// Null when the calling thread may not use them now; else they are its own until `Release`.
        DBVarMap::SlotCache* Claim(const DBCalc* tree) {
            // The thread's control block, which no other live thread shares.
            const void* thread = __builtin_thread_pointer();
            const void* owner = mThread.load(std::memory_order_relaxed);
            if (owner != thread &&
                (owner || !mThread.compare_exchange_strong(owner, thread, std::memory_order_relaxed))) {
                return nullptr;
            }
            if (mBusy) return nullptr;
            mBusy = true;
            if (!mReady) Prepare(tree);
            return &mCache;
        }
        void Release() { mBusy = false; }
        void Reset() {
            mReady = false;
            mCache.Clear();
        }

    private:
        void Prepare(const DBCalc* tree);

        std::atomic<const void*> mThread = nullptr;
        bool mBusy = false;
        bool mReady = false;
        DBVarMap::SlotCache mCache;
    };

    const DBFileUser* mFile;
    DBCalcPtr mTree;
    DBCalcContext mContext;
    bool mOnlyComment = false;
    mutable VariableSlots mSlots;
};

}  // namespace Zelto
