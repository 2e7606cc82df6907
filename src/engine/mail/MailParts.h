#pragma once

// The parts of which a message's content is made. Texts are UTF-8.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mail/Etpan.h"

namespace Zelto {

class IPart {
public:
    enum class Type { kMultiPart = 0, kTextPlain = 1, kTextHTML = 2, kAttachment = 3 };

    virtual ~IPart() = default;

    /// A new MIME tree, which the part must outlive; null on failure. Only a multipart uses the headers.
    virtual tf_etpan::Owned<mailmime> GetMime(tf_etpan::Owned<mailimf_fields> headers) = 0;
    virtual Type GetPartType() const = 0;
};

/// A whole message. A single child is its body, and several become one multipart/mixed body.
class CMultiPart : public IPart {
public:
    void AddPart(std::unique_ptr<IPart> part) { mParts.push_back(std::move(part)); }

    tf_etpan::Owned<mailmime> GetMime(tf_etpan::Owned<mailimf_fields> headers) override;
    Type GetPartType() const override { return Type::kMultiPart; }

private:
    std::vector<std::unique_ptr<IPart>> mParts;
};

/// A text up to its first zero byte, with line breaks of any kind.
class CTextPart : public IPart {
public:
    explicit CTextPart(std::string_view text);

    tf_etpan::Owned<mailmime> GetMime(tf_etpan::Owned<mailimf_fields>) override;

private:
    std::string mText;
};

class CTextPlainPart : public CTextPart {
public:
    using CTextPart::CTextPart;
    Type GetPartType() const override { return Type::kTextPlain; }
};

class CTextHTMLPart : public CTextPart {
public:
    using CTextPart::CTextPart;
    Type GetPartType() const override { return Type::kTextHTML; }
};

/// A file, which is read when the message is composed.
class CAttachmentPart : public IPart {
public:
    CAttachmentPart(std::string path, std::string name) : mPath(std::move(path)), mName(std::move(name)) {}

    tf_etpan::Owned<mailmime> GetMime(tf_etpan::Owned<mailimf_fields>) override;
    Type GetPartType() const override { return Type::kAttachment; }

private:
    std::string mPath;
    std::string mName;
    std::string mContent;
};

}  // namespace Zelto
