#include "basekit/media/PDFLibrary.h"

#define POINTERHOLDER_TRANSITION 4
#include <zlib.h>
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <string_view>
#include <utility>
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

/// Whether a byte may stand in a table of objects: its lines hold numbers, blanks and the letters of free and used
/// entries.
bool IsTableByte(char byte) {
    return std::isdigit(static_cast<unsigned char>(byte)) || std::isspace(static_cast<unsigned char>(byte)) ||
           byte == 'f' || byte == 'n';
}

/// Reads the dictionary at `offset`: the trailer after a table of objects, or the dictionary of the object that
/// begins there, such as a stream's; it leaves `input` after it.
QPDFObjectHandle DictionaryAt(std::string_view bytes, const std::shared_ptr<InputSource>& input, QPDF& context,
                              size_t offset) {
    size_t at = offset;
    const auto skipBlanks = [&] {
        while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    };
    skipBlanks();
    constexpr std::string_view kTable = "xref", kTrailer = "trailer";
    if (bytes.compare(at, kTable.size(), kTable) == 0) {
        // The trailer follows the table's lines at once, so that the look for it passes over no other table.
        at += kTable.size();
        while (at < bytes.size() && IsTableByte(bytes[at])) ++at;
        if (bytes.compare(at, kTrailer.size(), kTrailer) != 0) return {};
        at += kTrailer.size();
    } else {
        // "N G obj", then the stream's dictionary.
        for (int number = 0; number < 2; ++number) {
            skipBlanks();
            const size_t digits = at;
            while (at < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[at]))) ++at;
            if (at == digits) return {};
        }
        skipBlanks();
        if (bytes.compare(at, 3, "obj") != 0) return {};
        at += std::string_view("obj").size();
    }
    input->seek(static_cast<qpdf_offset_t>(at), SEEK_SET);
    QPDFTokenizer tokenizer;
    bool empty = false;
    QPDFObjectHandle dictionary = QPDFObjectHandle::parse(input, "PDF", tokenizer, empty, nullptr, &context);
    return dictionary.isDictionary() ? dictionary : QPDFObjectHandle();
}

/// What the data of a compressed stream that begins at `start` inflate to, counted up to a byte past `most`: the
/// library would hold them all before it compares them with what the stream should hold.
uint64_t InflatedSize(std::string_view bytes, size_t start, uint64_t most) {
    while (start < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[start]))) ++start;
    if (bytes.compare(start, 6, "stream") != 0) return 0;
    start += 6;
    if (bytes.compare(start, 1, "\r") == 0) ++start;
    if (bytes.compare(start, 1, "\n") == 0) ++start;
    z_stream inflater{};
    if (inflateInit(&inflater) != Z_OK) return 0;
    inflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + start));
    inflater.avail_in = static_cast<uInt>(std::min<size_t>(bytes.size() - start, std::numeric_limits<uInt>::max()));
    Bytef sink[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK && inflater.total_out <= most) {
        inflater.next_out = sink;
        inflater.avail_out = sizeof sink;
        result = inflate(&inflater, Z_NO_FLUSH);
    }
    const uint64_t size = inflater.total_out;
    inflateEnd(&inflater);
    return size;
}

/// The bytes of each row of a stream's table: the sum of its /W, or 0 when that is no list of widths.
int64_t RowBytes(QPDFObjectHandle widths) {
    if (!widths.isArray()) return 0;
    int64_t sum = 0;
    for (int i = 0; i < widths.getArrayNItems(); ++i) {
        QPDFObjectHandle width = widths.getArrayItem(i);
        if (!width.isInteger() || width.getIntValue() < 0 || width.getIntValue() > 8) return 0;
        sum += width.getIntValue();
    }
    return sum;
}

/// Counts the objects that the cross-reference streams declare, from their dictionaries alone, before the library
/// reads them: a stream of a few kilobytes can declare millions, which the library would hold one by one, or inflate
/// to far more than its rows, which it would hold whole. Sections are found as the library finds them, from
/// "startxref" back through "/Prev" and a table's "/XRefStm"; one that cannot be read is left for the library, which
/// then scans the file itself, for at most as many objects as it has bytes. Each section is looked for from where it
/// begins, and what their headings take to read is bounded by the document's size too.
Outcome CheckDeclaredObjects(std::string_view bytes, const Limits& limits) {
    constexpr std::string_view kStart = "startxref";
    constexpr size_t kTail = 1024;
    const size_t start = bytes.rfind(kStart);
    if (start == std::string_view::npos || bytes.size() - start > kTail) return Outcome::kDone;

    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size());
    const auto input = std::make_shared<BufferInputSource>("PDF", &buffer);
    QPDF context;
    context.emptyPDF();
    context.setSuppressWarnings(true);

    std::vector<std::pair<int64_t, int64_t>> ranges;
    size_t at = start + kStart.size();
    while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    int64_t last = 0;
    std::from_chars(bytes.data() + at, bytes.data() + bytes.size(), last);
    std::vector<int64_t> pending{last};
    std::set<int64_t> read;
    // Headings lie apart, but a string may hold what looks like another; their reading takes no more than this.
    constexpr uint64_t kHeadingsPerByte = 4, kSpareHeadingBytes = 64 * 1024;
    const uint64_t mostHeadingBytes = kHeadingsPerByte * bytes.size() + kSpareHeadingBytes;
    uint64_t headingBytes = 0;
    while (!pending.empty()) {
        const int64_t offset = pending.back();
        pending.pop_back();
        if (offset <= 0 || static_cast<size_t>(offset) >= bytes.size() || !read.insert(offset).second) continue;
        if (static_cast<int64_t>(read.size()) > limits.sections) return Outcome::kUnreadable;
        QPDFObjectHandle dictionary;
        try {
            dictionary = DictionaryAt(bytes, input, context, static_cast<size_t>(offset));
        } catch (const std::exception&) {
            // Left for the library, as one that is no dictionary; what it took to read counts all the same.
        }
        headingBytes += static_cast<uint64_t>(std::max<qpdf_offset_t>(input->tell() - offset, 0));
        if (headingBytes > mostHeadingBytes) return Outcome::kUnreadable;
        if (!dictionary.isDictionary()) continue;
        for (const char* link : {"/Prev", "/XRefStm"}) {
            if (QPDFObjectHandle next = dictionary.getKey(link); next.isInteger())
                pending.push_back(next.getIntValue());
        }
        if (!dictionary.getKey("/Type").isNameAndEquals("/XRef")) continue;
        QPDFObjectHandle index = dictionary.getKey("/Index");
        QPDFObjectHandle size = dictionary.getKey("/Size");
        const size_t before = ranges.size();
        if (index.isArray()) {
            for (int i = 0; i + 1 < index.getArrayNItems(); i += 2) {
                QPDFObjectHandle first = index.getArrayItem(i), count = index.getArrayItem(i + 1);
                if (first.isInteger() && count.isInteger())
                    ranges.emplace_back(first.getIntValue(), count.getIntValue());
            }
        } else if (size.isInteger()) {
            ranges.emplace_back(0, size.getIntValue());
        }
        // Its rows, each with a byte for a predictor, and room to spare for what a writer may add. A section of more
        // rows than objects may be is refused below, by its count.
        int64_t rows = 0;
        for (size_t i = before; i < ranges.size() && rows <= limits.objects; ++i) {
            rows += std::clamp<int64_t>(ranges[i].second, 0, limits.objects + 1);
        }
        if (rows > limits.objects) continue;
        QPDFObjectHandle filter = dictionary.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
        constexpr uint64_t kSpare = 64 * 1024;
        const int64_t row = RowBytes(dictionary.getKey("/W"));
        const uint64_t most = static_cast<uint64_t>(rows * (row + 1)) + kSpare;
        if (row > 0 && filter.isNameAndEquals("/FlateDecode") &&
            InflatedSize(bytes, static_cast<size_t>(input->tell()), most) > most) {
            return Outcome::kUnreadable;
        }
    }
    // Later sections declare again the objects of earlier ones: what the library holds is their union.
    std::sort(ranges.begin(), ranges.end());
    int64_t objects = 0, covered = 0;
    for (auto [first, count] : ranges) {
        // Object numbers are those of an int.
        if (count <= 0 || first < 0 || first > std::numeric_limits<int>::max()) continue;
        const int64_t from = std::max(first, covered);
        const int64_t to = first + std::min(count, limits.objects + 1);
        if (to > from) objects += to - from;
        covered = std::max(covered, to);
        if (objects > limits.objects) return Outcome::kTooManyObjects;
    }
    return Outcome::kDone;
}

/// Whether the object streams, by the table that the library has read, inflate together past their bound: the library
/// inflates each whole when it first needs one of its objects, and keeps every object that it reads there.
bool HasSwollenObjectStreams(std::string_view bytes, QPDF& pdf, const Limits& limits) {
    const std::map<QPDFObjGen, QPDFXRefEntry> table = pdf.getXRefTable();
    std::set<int> streams;
    for (const auto& [object, entry] : table) {
        if (entry.getType() == 2) streams.insert(entry.getObjStreamNumber());
    }
    Buffer buffer(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), bytes.size());
    const auto input = std::make_shared<BufferInputSource>("PDF", &buffer);
    QPDF context;
    context.emptyPDF();
    context.setSuppressWarnings(true);
    const uint64_t most = static_cast<uint64_t>(limits.inflated);
    uint64_t inflated = 0;
    for (const int stream : streams) {
        const auto found = table.find(QPDFObjGen(stream, 0));
        if (found == table.end() || found->second.getType() != 1) continue;
        const qpdf_offset_t offset = found->second.getOffset();
        if (offset <= 0 || static_cast<size_t>(offset) >= bytes.size()) continue;
        QPDFObjectHandle dictionary;
        try {
            dictionary = DictionaryAt(bytes, input, context, static_cast<size_t>(offset));
        } catch (const std::exception&) {
            continue;
        }
        if (!dictionary.isDictionary()) continue;
        QPDFObjectHandle filter = dictionary.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
        if (!filter.isNameAndEquals("/FlateDecode")) continue;
        inflated += InflatedSize(bytes, static_cast<size_t>(input->tell()), most - inflated);
        if (inflated > most) return true;
    }
    return false;
}

/// Walks the page tree as the library would, without recursion and without copying a page, for its bounds. A node
/// that has kids is a branch, any other a page; a branch met again is not walked again, which leaves a loop for the
/// library to find. A document that passes the bound of its pages by listing pages again is walked on, within the
/// same bound of entries, to count how often it does.
Outcome CheckBounds(QPDF& pdf, const Limits& limits, Document::RepeatedPages& repeated) {
    if (pdf.getXRefTable().size() > static_cast<size_t>(limits.objects)) return Outcome::kTooManyObjects;
    struct Branch {
        QPDFObjectHandle node;
        int depth;
    };
    std::vector<Branch> pending{{pdf.getRoot().getKey("/Pages"), 1}};
    std::set<QPDFObjGen> walked;
    std::set<QPDFObjGen> listed;
    // Each page counts once, and a page listed again as many times over as the bytes of a page of its own that the
    // library makes of it take: its listing alone takes no more than its reference.
    constexpr int64_t kRepeatedPageShare = kBytesPerRepeatedPage / kBytesPerPage;
    int64_t pages = 0;
    int64_t once = 0;
    int64_t again = 0;
    bool passedByRepeats = false;
    // Pages and branches: a tree of the most pages has far fewer branches than pages.
    int64_t entries = 0;
    const int64_t mostEntries = 2 * limits.pages;
    const auto repeatedOutcome = [&] {
        repeated = {.count = again, .limit = std::max<int64_t>(limits.pages - once, 0) / kRepeatedPageShare};
        return Outcome::kTooManyRepeatedPages;
    };
    while (!pending.empty()) {
        Branch branch = std::move(pending.back());
        pending.pop_back();
        QPDFObjectHandle kids = branch.node.isDictionary() ? branch.node.getKey("/Kids") : QPDFObjectHandle();
        if (!kids.isArray()) {
            const bool isAgain = branch.node.isIndirect() && !listed.insert(branch.node.getObjGen()).second;
            ++(isAgain ? again : once);
            if (passedByRepeats) continue;
            if ((pages += isAgain ? kRepeatedPageShare : 1) > limits.pages) {
                if (!isAgain) return Outcome::kTooManyPages;
                passedByRepeats = true;
            }
            continue;
        }
        if (branch.node.isIndirect() && !walked.insert(branch.node.getObjGen()).second) continue;
        if (branch.depth >= kMaxPageTreeDepth) return passedByRepeats ? repeatedOutcome() : Outcome::kTooDeep;
        const int count = kids.getArrayNItems();
        if ((entries += count) > mostEntries) return passedByRepeats ? repeatedOutcome() : Outcome::kTooManyPages;
        for (int i = count; i-- > 0;) pending.push_back({kids.getArrayItem(i), branch.depth + 1});
    }
    return passedByRepeats ? repeatedOutcome() : Outcome::kDone;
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

Limits LimitsFor(size_t bytes) {
    const auto size = static_cast<int64_t>(std::min<size_t>(bytes, std::numeric_limits<int64_t>::max() / 64));
    return {.pages = size / kBytesPerPage,
            .objects = size / kBytesPerObject,
            .sections = size / kBytesPerSection,
            .inflated = std::max(kLeastInflation, size * kInflationPerByte)};
}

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
        mRepeatedPages = {};
        mState->bytes = std::move(bytes);
        QPDF& pdf = mState->pdf;
        const Limits limits = LimitsFor(mState->bytes.size());
        if (const Outcome declared = CheckDeclaredObjects(mState->bytes, limits); declared != Outcome::kDone) {
            return declared;
        }
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("PDF", mState->bytes.data(), mState->bytes.size(), password.c_str());
        const bool restricted = pdf.isEncrypted() && !pdf.ownerPasswordMatched();
        if (restricted && !pdf.allowModifyAssembly() && !pdf.allowModifyOther()) return Outcome::kRestricted;
        if (HasSwollenObjectStreams(mState->bytes, pdf, limits)) return Outcome::kUnreadable;
        if (const Outcome bounds = CheckBounds(pdf, limits, mRepeatedPages); bounds != Outcome::kDone) return bounds;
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
