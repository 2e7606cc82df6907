#include "basekit/media/PDFFileMerger.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "basekit/crypto/ConversionUtils.h"
#include "basekit/crypto/Random.h"
#include "basekit/io/File.h"
#include "basekit/media/PDFFileAttributes.h"

namespace Zelto {
namespace {

using Attributes = PDFFileAttributes;

// Each is indexed by its enumeration.
constexpr const char* kPageModes[] = {nullptr, "/UseOutlines", "/UseThumbs"};
constexpr const char* kPageLayouts[] = {nullptr, "/SinglePage", "/OneColumn", "/TwoPageRight", "/TwoColumnRight"};
constexpr const char* kDestinations[] = {
    nullptr,
    "[/Fit]",
    "[/FitH null]",
    "[/FitBH null]",
    "[/XYZ null null 0.25]",
    "[/XYZ null null 0.5]",
    "[/XYZ null null 0.75]",
    "[/XYZ null null 1]",
    "[/XYZ null null 1.25]",
    "[/XYZ null null 1.5]",
    "[/XYZ null null 2]",
    "[/XYZ null null 4]",
    "[/XYZ null null 8]",
};

template <size_t N, class Enum>
const char* Lookup(const char* const (&table)[N], Enum value) {
    return static_cast<size_t>(value) < N ? table[static_cast<size_t>(value)] : nullptr;
}

/// A parsed document with the bytes that it goes on reading from.
struct Source {
    ByteBuffer bytes;
    QPDF pdf;
};

template <class Work>
Error Guarded(Work work) {
    try {
        return work();
    } catch (const QPDFExc& failure) {
        return failure.getErrorCode() == qpdf_e_password ? Error::kPasswordInvalid : Error::kFileNotOpen;
    } catch (const std::bad_alloc&) {
        return Error::kOutOfMemory;
    } catch (const std::exception&) {
        return Error::kFileNotOpen;
    }
}

Error Parse(const ByteBuffer& bytes, const unistring& password, Source& source) {
    return Guarded([&]() -> Error {
        source.bytes = bytes;
        source.pdf.setSuppressWarnings(true);
        source.pdf.processMemoryFile("PDF", source.bytes.AsString().data(), bytes.size(), password.ToUTF8().c_str());
        const bool restricted = source.pdf.isEncrypted() && !source.pdf.ownerPasswordMatched();
        if (restricted && !source.pdf.allowModifyAssembly() && !source.pdf.allowModifyOther()) {
            return Error::kNoPrivilege;
        }
        source.pdf.getAllPages();
        return {};
    });
}

template <class Use>
Error WithFileBytes(const UniversalPath& path, Use use) {
    std::string bytes;
    return File::ReadAll(path, bytes) ? Error::kFileNotOpen : use(ByteBuffer::Adopt(std::move(bytes)));
}

void SetInformation(QPDF& pdf, const Attributes& attributes) {
    QPDFObjectHandle information = pdf.getTrailer().getKey("/Info");
    if (!information.isDictionary()) {
        information = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        pdf.getTrailer().replaceKey("/Info", information);
    }
    const std::pair<const char*, const unistring&> entries[] = {{"/Title", attributes.title},
                                                                {"/Subject", attributes.subject},
                                                                {"/Author", attributes.author},
                                                                {"/Keywords", attributes.keywords}};
    for (const auto& [key, text] : entries) {
        if (!text.empty()) information.replaceKey(key, QPDFObjectHandle::newUnicodeString(text.ToUTF8()));
    }
}

void SetInitialView(QPDF& pdf, const Attributes& attributes) {
    QPDFObjectHandle root = pdf.getRoot();
    if (const char* mode = Lookup(kPageModes, attributes.initialView)) {
        root.replaceKey("/PageMode", QPDFObjectHandle::newName(mode));
    }
    if (const char* layout = Lookup(kPageLayouts, attributes.pageLayout)) {
        root.replaceKey("/PageLayout", QPDFObjectHandle::newName(layout));
    }
    if (const char* view = Lookup(kDestinations, attributes.magnification); view && !pdf.getAllPages().empty()) {
        QPDFObjectHandle destination = QPDFObjectHandle::parse(view);
        destination.insertItem(0, pdf.getAllPages().front());
        root.replaceKey("/OpenAction", destination);
    }
}

void SetEncryption(QPDFWriter& writer, const Attributes& attributes) {
    if (attributes.openPassword.empty() && attributes.permissionsPassword.empty()) return;
    const std::string user = attributes.openPassword.ToUTF8();
    if (attributes.permissionsPassword.empty()) {
        // An empty owner password would open the document for everybody.
        const std::string owner = ConversionUtils::ConvertToHex(Random::Bytes(16));
        return writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, true, true, true, true, true,
                                                qpdf_r3p_full, true);
    }
    using enum Attributes::Editing;
    const bool any = attributes.editing == kAllButExtracting;
    const bool comments = any || attributes.editing == kComments;
    const qpdf_r3_print_e printing = attributes.printing == Attributes::Printing::kNone            ? qpdf_r3p_none
                                     : attributes.printing == Attributes::Printing::kLowResolution ? qpdf_r3p_low
                                                                                                   : qpdf_r3p_full;
    writer.setR6EncryptionParameters(user.c_str(), attributes.permissionsPassword.ToUTF8().c_str(),
                                     attributes.allowScreenReader, attributes.allowCopying,
                                     any || attributes.editing == kPages, comments,
                                     comments || attributes.editing == kForms, any, printing, true);
}

}  // namespace

struct PDFFileMerger::Document {
    /// Their streams are copied only when the target is written.
    std::vector<std::unique_ptr<Source>> appended;
    Source target;
};

PDFFileMerger::PDFFileMerger() = default;

PDFFileMerger::~PDFFileMerger() = default;

Error PDFFileMerger::CreateDocument() {
    mDocument = std::make_unique<Document>();
    mDocument->target.pdf.emptyPDF();
    mFilePath.Reset();
    return {};
}

Error PDFFileMerger::ModifyDocument(const UniversalPath& path, const unistring& password) {
    const Error error = WithFileBytes(path, [&](const ByteBuffer& pdf) { return ModifyDocument(pdf, password); });
    if (!error) mFilePath = path;
    return error;
}

Error PDFFileMerger::ModifyDocument(const ByteBuffer& pdf, const unistring& password) {
    auto document = std::make_unique<Document>();
    if (Error error = Parse(pdf, password, document->target)) return error;
    mDocument = std::move(document);
    mFilePath.Reset();
    return {};
}

Error PDFFileMerger::AppendDocument(const UniversalPath& path, const unistring& password) {
    return WithFileBytes(path, [&](const ByteBuffer& pdf) { return AppendDocument(pdf, password); });
}

Error PDFFileMerger::AppendDocument(const ByteBuffer& pdf, const unistring& password) {
    if (!mDocument) return Error::kFileNotOpen;
    auto parsed = std::make_unique<Source>();
    if (Error error = Parse(pdf, password, *parsed)) return error;
    QPDF& source = mDocument->appended.emplace_back(std::move(parsed))->pdf;
    QPDF& target = mDocument->target.pdf;
    return Guarded([&]() -> Error {
        // All pages are copied before any is added, so that a damaged one adds none.
        source.pushInheritedAttributesToPage();
        std::vector<QPDFObjectHandle> pages;
        for (const QPDFObjectHandle& page : source.getAllPages()) pages.push_back(target.copyForeignObject(page));
        for (const QPDFObjectHandle& page : pages) target.addPage(page, false);
        return {};
    });
}

Error PDFFileMerger::EndDocument(const std::shared_ptr<PDFFileAttributes>& attributes) {
    if (!mDocument) return Error::kFileNotOpen;
    return Guarded([&]() -> Error {
        QPDF& pdf = mDocument->target.pdf;
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        for (const auto& source : mDocument->appended) writer.setMinimumPDFVersion(source->pdf.getPDFVersion());
        if (attributes) {
            SetInformation(pdf, *attributes);
            SetInitialView(pdf, *attributes);
            SetEncryption(writer, *attributes);
        }
        writer.write();
        const auto written = writer.getBufferSharedPointer();
        return mBytes.Set(written->getBuffer(), written->getSize());
    });
}

}  // namespace Zelto
