#pragma once

#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "datacore/calc/DBCalcArgs.h"
#include "datacore/calc/DBCalcScan.h"
#include "datacore/calc/syntax/DBCalcToken.h"

namespace Zelto {

/// Cuts one text into tokens and resolves its names, following the scopes of Let. What it cannot resolve becomes a
/// token with a problem.
class DBCalcLexer {
public:
    DBCalcLexer(const DBCalcScan& scanner, std::u16string_view text, const HBSerialKey<5>& context,
                const DBBindingEnv& bindings);
    /// The map of the names in scope holds views of the lexer's own names.
    DBCalcLexer(const DBCalcLexer&) = delete;
    DBCalcLexer& operator=(const DBCalcLexer&) = delete;

    /// Fails on a comment, a literal or a bracketed name that is not closed, which starts at `GetPosition`.
    Error Scan(std::vector<DBCalcToken>& tokens);
    size_t GetPosition() const { return mPosition; }

private:
    using View = std::u16string_view;

    /// An open parenthesis or bracket.
    struct Group {
        size_t scopeSize = 0;
        bool isLet = false;
        /// Whether names are being bound: in the first argument of Let, or in the list that is that argument.
        bool binds = false;
        /// The name whose value is being scanned; it is in scope only after that.
        std::optional<unistring> pending;
    };

    /// A name as it stands in the text.
    struct Name {
        unistring text;
        size_t length = 0;
        bool bracketed = false;
    };

    View Rest() const { return mText.substr(mPosition); }
    DBCalcToken& Add(DBOpcode opcode, size_t length, DBCalcPtr operand = nullptr);
    DBCalcToken& AddUnknown(const Name& name, Error::Code problem);
    void TrackScope(DBOpcode opcode);
    bool AtDeclaration() const;
    void Bind(unistring name);
    /// Drops the names bound after the first `size`.
    void Unbind(size_t size);

    Error ScanToken();
    Error ScanLiteral();
    bool ScanNumber();
    Error ScanWords();
    bool ScanQualifiedField(const Name& first);
    void ScanBareName(const Name& name);
    bool ScanScopedVariable(const Name& name);
    bool ScanField(const Name& name);
    bool ScanFunction(const Name& name, bool withArguments);

    static Name ReadName(View text);
    HBSerialKey<5> FindField(const HBSerialKey<5>& table, View text, Name& name) const;
    const DBFunctionSignature* FindCustomFunction(const unistring& name);

    const DBCalcScan& mScanner;
    const View mText;
    const HBSerialKey<5> mContext;
    size_t mPosition = 0;
    std::vector<DBCalcToken> mTokens;
    /// The last two tokens that are no filler.
    DBOpcode mPrevious = DBOpcode::kNone;
    DBOpcode mBeforePrevious = DBOpcode::kNone;
    std::vector<Group> mGroups;
    /// The names in scope by slot, the latest last, each with the slot of the binding of its name that it hides. A
    /// deque, so that the map's views of its names stay where they are as it grows.
    std::deque<unistring> mScope;
    std::vector<size_t> mHidden;
    /// The latest slot of each name in scope, so that a Let of many names finds each in constant time.
    std::unordered_map<std::u16string_view, size_t, CaseInsensitiveHash, CaseInsensitiveEqualTo> mLatestSlot;
    DBSharedSpaces mSpaces;
    DBSharedNumbers mNumbers;
    /// The functions of the file that the formula named, by name; none for a name that is no function's.
    std::unordered_map<unistring, std::optional<DBFunctionSignature>, CaseInsensitiveHash, CaseInsensitiveEqualTo>
        mCatalogFunctions;
};

}  // namespace Zelto
