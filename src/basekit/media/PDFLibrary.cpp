#include "basekit/media/PDFLibrary.h"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <set>
#include <vector>

namespace Zelto::PDFLibrary {
namespace {

template <class Work>
Outcome Guarded(Work work) {
    try {
        return work();
    } catch (const QPDFExc& failure) {
        return failure.getErrorCode() == qpdf_e_password ? Outcome::kWrongPassword : Outcome::kUnreadable;
    } catch (const std::bad_alloc&) {
        return Outcome::kOutOfMemory;
    } catch (const std::exception&) {
        return Outcome::kUnreadable;
    }
}

/// Walks the page tree as the library would, without recursion and without copying a page, for its bounds. A node
/// that has kids is a branch, any other a page; a branch met again is not walked again, which leaves a loop for the
/// library to find.
Outcome CheckBounds(QPDF& pdf) {
    if (pdf.getXRefTable().size() > static_cast<size_t>(kMaxObjects)) return Outcome::kTooManyObjects;
    struct Branch {
        QPDFObjectHandle node;
        int depth;
    };
    std::vector<Branch> pending{{pdf.getRoot().getKey("/Pages"), 1}};
    std::set<QPDFObjGen> walked;
    int64_t pages = 0;
    // Pages and branches: a tree of the most pages has far fewer branches than pages.
    int64_t entries = 0;
    constexpr int64_t kMaxEntries = 2 * kMaxPages;
    while (!pending.empty()) {
        Branch branch = std::move(pending.back());
        pending.pop_back();
        QPDFObjectHandle kids = branch.node.isDictionary() ? branch.node.getKey("/Kids") : QPDFObjectHandle();
        if (!kids.isArray()) {
            if (++pages > kMaxPages) return Outcome::kTooManyPages;
            continue;
        }
        if (branch.node.isIndirect() && !walked.insert(branch.node.getObjGen()).second) continue;
        if (branch.depth >= kMaxPageTreeDepth) return Outcome::kTooDeep;
        const int count = kids.getArrayNItems();
        if ((entries += count) > kMaxEntries) return Outcome::kTooManyPages;
        for (int i = count; i-- > 0;) pending.push_back({kids.getArrayItem(i), branch.depth + 1});
    }
    return Outcome::kDone;
}

void SetInformation(QPDF& pdf, const Settings& settings) {
    QPDFObjectHandle information = pdf.getTrailer().getKey("/Info");
    if (!information.isDictionary()) {
        information = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        pdf.getTrailer().replaceKey("/Info", information);
    }
    const std::pair<const char*, const std::string&> entries[] = {{"/Title", settings.title},
                                                                  {"/Subject", settings.subject},
                                                                  {"/Author", settings.author},
                                                                  {"/Keywords", settings.keywords}};
    for (const auto& [key, text] : entries) {
        if (!text.empty()) information.replaceKey(key, QPDFObjectHandle::newUnicodeString(text));
    }
}

void SetInitialView(QPDF& pdf, const Settings& settings) {
    QPDFObjectHandle root = pdf.getRoot();
    if (settings.pageMode) root.replaceKey("/PageMode", QPDFObjectHandle::newName(settings.pageMode));
    if (settings.pageLayout) root.replaceKey("/PageLayout", QPDFObjectHandle::newName(settings.pageLayout));
    if (settings.openAction && !pdf.getAllPages().empty()) {
        QPDFObjectHandle destination = QPDFObjectHandle::parse(settings.openAction);
        destination.insertItem(0, pdf.getAllPages().front());
        root.replaceKey("/OpenAction", destination);
    }
}

void SetEncryption(QPDFWriter& writer, const Settings& settings) {
    if (!settings.encrypt) return;
    using Printing = Settings::Printing;
    const qpdf_r3_print_e printing = settings.printing == Printing::kNone  ? qpdf_r3p_none
                                     : settings.printing == Printing::kLow ? qpdf_r3p_low
                                                                           : qpdf_r3p_full;
    writer.setR6EncryptionParameters(settings.userPassword.c_str(), settings.ownerPassword.c_str(),
                                     settings.allowScreenReader, settings.allowCopying, settings.allowAssembly,
                                     settings.allowAnnotations, settings.allowForms, settings.allowOther, printing,
                                     true);
}

}  // namespace

struct Document::State {
    std::string bytes;
    QPDF pdf;
};

Document::Document() : mState(std::make_unique<State>()) {}

Document::~Document() = default;

Outcome Document::MakeEmpty() {
    return Guarded([&] {
        mState = std::make_unique<State>();
        mState->pdf.emptyPDF();
        return Outcome::kDone;
    });
}

Outcome Document::Parse(std::string bytes, const std::string& password) {
    return Guarded([&] {
        mState = std::make_unique<State>();
        mState->bytes = std::move(bytes);
        QPDF& pdf = mState->pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("PDF", mState->bytes.data(), mState->bytes.size(), password.c_str());
        const bool restricted = pdf.isEncrypted() && !pdf.ownerPasswordMatched();
        if (restricted && !pdf.allowModifyAssembly() && !pdf.allowModifyOther()) return Outcome::kRestricted;
        if (const Outcome bounds = CheckBounds(pdf); bounds != Outcome::kDone) return bounds;
        pdf.getAllPages();
        return Outcome::kDone;
    });
}

Outcome Document::Append(Document& source) {
    return Guarded([&] {
        QPDF& from = source.mState->pdf;
        QPDF& target = mState->pdf;
        // All pages are copied before any is added, so that a damaged one adds none.
        from.pushInheritedAttributesToPage();
        std::vector<QPDFObjectHandle> pages;
        for (const QPDFObjectHandle& page : from.getAllPages()) pages.push_back(target.copyForeignObject(page));
        for (const QPDFObjectHandle& page : pages) target.addPage(page, false);
        return Outcome::kDone;
    });
}

Outcome Document::Write(const std::vector<const Document*>& sources, const Settings* settings, std::string& bytes) {
    return Guarded([&] {
        QPDF& pdf = mState->pdf;
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        for (const Document* source : sources) writer.setMinimumPDFVersion(source->mState->pdf.getPDFVersion());
        if (settings) {
            SetInformation(pdf, *settings);
            SetInitialView(pdf, *settings);
            SetEncryption(writer, *settings);
        }
        writer.write();
        const auto written = writer.getBufferSharedPointer();
        bytes.assign(reinterpret_cast<const char*>(written->getBuffer()), written->getSize());
        return Outcome::kDone;
    });
}

}  // namespace Zelto::PDFLibrary
