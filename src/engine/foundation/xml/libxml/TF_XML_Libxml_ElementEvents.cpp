#include "engine/foundation/xml/libxml/TF_XML_Libxml_ElementEvents.h"

#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/foundation/xml/libxml/ExternalEntityBlock.h"
#include "engine/foundation/xml/libxml/Libxml.h"
#include "engine/foundation/xml/libxml/LibxmlFile.h"

namespace Zelto {

namespace {

/// As much as one call hands the parser; the reading by node hands it less, which changes nothing it reports.
constexpr int kChunkSize = 1 << 16;
/// What libxml2 looks at to tell the encoding.
constexpr int kEncodingBytes = 4;
/// Inside a CDATA section libxml2 hands over a few hundred bytes a call, each time after looking for the section's end
/// through all that it holds, which makes a long section cost the square of its length. So it is fed so much at a
/// time there, and made to go on while it holds more than it hands over at once.
constexpr int kSectionSlice = 1 << 10;
constexpr ptrdiff_t kSectionHeld = 1 << 10;
constexpr std::string_view kAmpersandReference = "&#38;";
constexpr size_t kLengthSize = sizeof(uint32_t);
/// The events are handed over in pieces of about this many bytes, and so many pieces wait at most.
constexpr size_t kPieceSize = 1 << 18;
constexpr size_t kWaitingPieces = 64;

using InputBuffer = LibxmlPtr<xmlParserInputBuffer, xmlFreeParserInputBuffer>;

enum { kLocalName, kPrefix, kURI, kValue, kValueEnd, kFieldsPerAttribute };

/// What the parse tells, in the order it tells it. Each is a byte, followed by its texts, each as its length and its
/// bytes: a start by its name, its count of attributes and their names and values; text, a section and a comment
/// by their text; the end of the parse by whether it read the whole input well-formed; the bytes of input parsed so far
/// by their count, as a text of its bytes.
enum class Told : char {
    kStartDocument,
    kStart,
    kEnd,
    kText,
    kCDATA,
    kComment,
    kInstruction,
    kNeedsNodes,
    kError,
    kFinish,
    kConsumed,
    kFileFailed,  ///< Why the file failed, which libxml2 takes for its end.
};

/// The pieces of text in which the parsing thread hands its events to the reading one.
class Handover {
public:
    /// False once the reader has given up, after which nothing more is taken.
    bool Put(std::string& piece) {
        std::unique_lock lock(mMutex);
        mChanged.wait(lock, [this] { return mPieces.size() < kWaitingPieces || mAbandoned; });
        if (mAbandoned) return false;
        mPieces.push_back(std::move(piece));
        piece = TakeSpare();
        mChanged.notify_all();
        return true;
    }
    void Close() {
        const std::lock_guard lock(mMutex);
        mClosed = true;
        mChanged.notify_all();
    }
    /// False when the parse has ended and every piece was taken. The last piece taken comes back for use again.
    bool Take(std::string& piece) {
        std::unique_lock lock(mMutex);
        if (!piece.empty() || piece.capacity() > 0) {
            piece.clear();
            mSpare.push_back(std::move(piece));
        }
        mChanged.wait(lock, [this] { return !mPieces.empty() || mClosed; });
        if (mPieces.empty()) return false;
        piece = std::move(mPieces.front());
        mPieces.pop_front();
        mChanged.notify_all();
        return true;
    }
    void Abandon() {
        const std::lock_guard lock(mMutex);
        mAbandoned = true;
        mChanged.notify_all();
    }

private:
    std::string TakeSpare() {
        if (mSpare.empty()) return {};
        std::string spare = std::move(mSpare.back());
        mSpare.pop_back();
        return spare;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<std::string> mPieces;
    std::vector<std::string> mSpare;
    bool mClosed = false;
    bool mAbandoned = false;
};

void PutLength(std::string& out, size_t size) {
    const auto length = static_cast<uint32_t>(size);
    char bytes[sizeof length];
    std::memcpy(bytes, &length, sizeof length);
    out.append(bytes, sizeof length);
}

void PutText(std::string& out, std::string_view text) {
    PutLength(out, text.size());
    out.append(text);
}

/// Writes into room that was made for it.
struct Writer {
    char* at;
    Writer& Byte(char byte) {
        *at++ = byte;
        return *this;
    }
    Writer& Bytes(std::string_view bytes) {
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
        return *this;
    }
    Writer& Length(size_t size) {
        const auto length = static_cast<uint32_t>(size);
        std::memcpy(at, &length, sizeof length);
        at += sizeof length;
        return *this;
    }
    Writer& Text(std::string_view text) { return Length(text.size()).Bytes(text); }
};

/// Parses the input on its own thread and writes down what libxml2 tells, for the reading thread.
class Parse {
public:
    Parse(Handover& handover, xmlParserInputBuffer& input, const std::string& fileName, int options,
          LibxmlProblem& problem)
        : mHandover(handover), mInput(input), mFileName(fileName), mOptions(options), mProblem(problem) {}

    void Run() {
        const ExternalEntityBlock block(ExternalEntityBlock::Allow::kNothing);
        const LibxmlFile::Watch files;
        xmlSAXHandler table{};
        table.initialized = XML_SAX2_MAGIC;
        table.startDocument = [](void* userData) { Of(userData).Tell(Told::kStartDocument); };
        table.startElementNs = [](void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                                  int, const xmlChar**, int attributeCount, int, const xmlChar** attributes) {
            Of(userData).Start(localName, prefix, uri, attributeCount, attributes);
        };
        table.endElementNs = [](void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
            Of(userData).Tell(Told::kEnd);
        };
        // With the same callback for both, libxml2 leaves all white space to be text, as it does when blanks are kept.
        table.characters = [](void* userData, const xmlChar* text, int length) {
            Of(userData).Tell(Told::kText, {AsChars(text), static_cast<size_t>(length)});
        };
        table.ignorableWhitespace = table.characters;
        table.cdataBlock = [](void* userData, const xmlChar* text, int length) {
            Of(userData).Tell(Told::kCDATA, {AsChars(text), static_cast<size_t>(length)});
        };
        table.comment = [](void* userData, const xmlChar* text) { Of(userData).Tell(Told::kComment, AsView(text)); };
        table.processingInstruction = [](void* userData, const xmlChar*, const xmlChar*) {
            Of(userData).Tell(Told::kInstruction);
        };
        table.internalSubset = [](void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
            Of(userData).Stop(Told::kNeedsNodes);
        };
        table.reference = [](void* userData, const xmlChar*) { Of(userData).Stop(Told::kNeedsNodes); };
        // Errors fail the reading, as they do that by node; warnings do not.
        table.serror = [](void* userData, xmlError* error) {
            if (error && (error->level == XML_ERR_ERROR || error->level == XML_ERR_FATAL)) {
                Of(userData).mProblem.Note(*error);
                Of(userData).Stop(Told::kError);
            }
        };

        std::vector<char> chunk(kChunkSize);
        int read = mInput.readcallback(mInput.context, chunk.data(), kChunkSize);
        const int first = std::clamp(read, 0, kEncodingBytes);
        const LibxmlEventContext context(xmlCreatePushParserCtxt(&table, this, chunk.data(), first, mFileName.c_str()));
        if (!context) return Finish(Told::kError);
        mContext = context.get();
        (void)xmlCtxtUseOptions(mContext, WithLongTexts(mOptions));
        uint64_t consumed = std::max(read, 0);
        if (read > first) Feed(chunk.data() + first, read - first);
        while (read > 0 && Going()) {
            TellConsumed(consumed);
            read = mInput.readcallback(mInput.context, chunk.data(), kChunkSize);
            if (read > 0) Feed(chunk.data(), read);
            consumed += std::max(read, 0);
        }
        if (read == 0 && Going()) TellConsumed(consumed);
        if (read == 0 && Going()) (void)xmlParseChunk(mContext, nullptr, 0, 1);
        const bool whole = read == 0 && mContext->wellFormed;
        mContext = nullptr;
        if (files.Failed()) {
            mPiece += static_cast<char>(Told::kFileFailed);
            PutText(mPiece, files.GetFailure());
        }
        mPiece += static_cast<char>(Told::kFinish);
        mPiece += static_cast<char>(whole);
        Finish(Told::kFinish);
    }

    /// A parse that cannot go on for want of memory ends as one that failed.
    void RunGuarded() {
        try {
            Run();
        } catch (...) {
            mContext = nullptr;
            mPiece.clear();
            Finish(Told::kError);
        }
    }

private:
    static Parse& Of(void* userData) { return *static_cast<Parse*>(userData); }

    bool Going() const { return !mStopped && mContext->wellFormed; }
    bool InSection() const { return mContext->instate == XML_PARSER_CDATA_SECTION; }
    /// How far into the input the parser has come.
    uint64_t Parsed() const {
        const xmlParserInput& input = *mContext->input;
        return input.consumed + static_cast<uint64_t>(input.cur - input.base);
    }

    void Feed(const char* bytes, int size) {
        while (size > 0 && Going()) {
            const int slice = InSection() ? std::min(size, kSectionSlice) : size;
            (void)xmlParseChunk(mContext, bytes, slice, 0);
            bytes += slice;
            size -= slice;
            while (Going() && InSection() && mContext->input->end - mContext->input->cur > kSectionHeld) {
                const uint64_t before = Parsed();
                (void)xmlParseChunk(mContext, nullptr, 0, 0);
                if (Parsed() == before) break;
            }
        }
    }

    void TellConsumed(uint64_t bytes) {
        char count[sizeof bytes];
        std::memcpy(count, &bytes, sizeof bytes);
        Tell(Told::kConsumed, {count, sizeof count});
    }

    void Tell(Told what, std::string_view text = {}) {
        if (mStopped) return;
        mPiece += static_cast<char>(what);
        if (what == Told::kText || what == Told::kCDATA || what == Told::kComment || what == Told::kConsumed)
            PutText(mPiece, text);
        HandOver();
    }

    void Start(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int attributeCount,
               const xmlChar** attributes) {
        if (mStopped) return;
        // An element keeps a prefix that no namespace declares as part of its name; an attribute always keeps its own.
        const std::string_view local = AsView(localName);
        const std::string_view elementPrefix = prefix && !uri ? AsView(prefix) : std::string_view();
        const xmlChar** const end = attributes + static_cast<ptrdiff_t>(attributeCount) * kFieldsPerAttribute;
        size_t most = 1 + 2 * kLengthSize + elementPrefix.size() + 1 + local.size();
        for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
            most += 2 * kLengthSize + std::strlen(AsChars(fields[kLocalName])) + 1 +
                    (fields[kPrefix] ? std::strlen(AsChars(fields[kPrefix])) : 0) +
                    static_cast<size_t>(fields[kValueEnd] - fields[kValue]);
        }
        const size_t from = mPiece.size();
        mPiece.resize(from + most);
        Writer out{mPiece.data() + from};
        out.Byte(static_cast<char>(Told::kStart));
        if (elementPrefix.empty()) {
            out.Text(local);
        } else {
            out.Length(elementPrefix.size() + 1 + local.size());
            out.Bytes(elementPrefix).Byte(':').Bytes(local);
        }
        out.Length(static_cast<size_t>(attributeCount));
        for (const xmlChar** fields = attributes; fields != end; fields += kFieldsPerAttribute) {
            const std::string_view name = AsView(fields[kLocalName]);
            if (fields[kPrefix]) {
                const std::string_view attributePrefix = AsView(fields[kPrefix]);
                out.Length(attributePrefix.size() + 1 + name.size());
                out.Bytes(attributePrefix).Byte(':').Bytes(name);
            } else {
                out.Text(name);
            }
            // While it does not substitute entities, libxml2 hands an ampersand over as a reference.
            std::string_view value(AsChars(fields[kValue]), AsChars(fields[kValueEnd]));
            if (value.empty() || !std::memchr(value.data(), '&', value.size())) {
                out.Text(value);
                continue;
            }
            mValue.clear();
            for (size_t at; (at = value.find(kAmpersandReference)) != std::string_view::npos;) {
                mValue.append(value.substr(0, at)) += '&';
                value.remove_prefix(at + kAmpersandReference.size());
            }
            out.Text(mValue.append(value));
        }
        mPiece.resize(static_cast<size_t>(out.at - mPiece.data()));
        HandOver();
    }

    /// Tells it and reads no further.
    void Stop(Told what) {
        if (mStopped) return;
        mPiece += static_cast<char>(what);
        mStopped = true;
        // The parser runs on unheard: stopping it would free the input under the code that called. What it still
        // reads, a DTD's entities among it, it reads within its own limits.
        if (!mContext) return;
        mContext->disableSAX = 1;
        KeepLimitsFromHere(*mContext);
    }

    void HandOver() {
        if (mPiece.size() < kPieceSize) return;
        if (!mHandover.Put(mPiece)) Stop(Told::kError);
    }

    /// Without its last piece, the parse reads as one that failed: only that piece tells that the parse came to its
    /// end.
    void Finish(Told what) noexcept {
        try {
            if (what != Told::kFinish) mPiece += static_cast<char>(what);
            if (!mPiece.empty()) (void)mHandover.Put(mPiece);
        } catch (...) {
        }
        mHandover.Close();
    }

    Handover& mHandover;
    xmlParserInputBuffer& mInput;
    const std::string& mFileName;
    const int mOptions;
    LibxmlProblem& mProblem;
    xmlParserCtxt* mContext = nullptr;
    std::string mPiece;
    std::string mValue;
    bool mStopped = false;
};

/// Reads what a piece tells, one event at a time.
class PieceReader {
public:
    explicit PieceReader(std::string_view piece) : mRest(piece) {}
    bool Done() const { return mRest.empty(); }
    Told Next() {
        const auto what = static_cast<Told>(mRest.front());
        mRest.remove_prefix(1);
        return what;
    }
    uint32_t Length() {
        uint32_t length = 0;
        std::memcpy(&length, mRest.data(), sizeof length);
        mRest.remove_prefix(sizeof length);
        return length;
    }
    std::string_view Text() {
        const uint32_t length = Length();
        const std::string_view text = mRest.substr(0, length);
        mRest.remove_prefix(length);
        return text;
    }
    bool Flag() {
        const bool flag = mRest.front() != 0;
        mRest.remove_prefix(1);
        return flag;
    }

private:
    std::string_view mRest;
};

}  // namespace

TF_XML_Libxml_ElementEvents::Outcome TF_XML_Libxml_ElementEvents::Read(const std::string& fileName, int options) {
    const InputBuffer input = LibxmlFile::OpenBuffer(fileName);
    if (!input || !input->readcallback) return Outcome::kNeedsNodes;

    // libxml2 parses on a thread of its own while this one hears of what it parsed, in the same order.
    StartLibxml();
    Handover handover;
    Parse parse(handover, *input, fileName, options, mProblem);
    std::thread parsing;
    try {
        parsing = std::thread([&parse] { parse.RunGuarded(); });
    } catch (const std::system_error&) {
        return Outcome::kNoThread;
    }
    // However the reading ends, the parse is told to stop and waited for.
    struct Join {
        Handover& handover;
        std::thread& parsing;
        ~Join() {
            handover.Abandon();
            parsing.join();
        }
    } join{handover, parsing};
    bool whole = false;
    std::string piece;
    while (!mFailed && !mNeedsNodes && handover.Take(piece)) {
        for (PieceReader events(piece); !events.Done() && !mFailed && !mNeedsNodes;) {
            switch (events.Next()) {
                case Told::kStartDocument: mStarted = true; break;
                case Told::kStart: {
                    const std::string_view name = events.Text();
                    mAttributes.resize(events.Length());
                    for (Attribute& attribute : mAttributes) {
                        attribute.name = events.Text();
                        attribute.value = events.Text();
                    }
                    StartElement(name);
                    break;
                }
                case Told::kEnd: EndElement(); break;
                case Told::kText: Characters(events.Text()); break;
                case Told::kCDATA: CDATA(events.Text()); break;
                case Told::kComment: Comment(events.Text()); break;
                case Told::kInstruction: Instruction(); break;
                case Told::kNeedsNodes: NeedsNodesOrFail(); break;
                case Told::kError: Fail(); break;
                case Told::kFinish: whole = events.Flag(); break;
                case Told::kFileFailed: mFileFailure = events.Text(); break;
                case Told::kConsumed: {
                    const std::string_view count = events.Text();
                    uint64_t bytes = 0;
                    std::memcpy(&bytes, count.data(), std::min(count.size(), sizeof bytes));
                    mStream.Consumed(bytes);
                    // A long text or section is heard of as it is read, so that a stop ends it where it stands.
                    (void)Heard();
                    break;
                }
            }
        }
    }
    if (mNeedsNodes) return Outcome::kNeedsNodes;
    return whole && mStarted && !mFailed && mOpen.empty() && mRecording == 0 ? Outcome::kRead : Outcome::kFailed;
}

// Entities and their budget need libxml2's nodes; a DTD comes before any element.
void TF_XML_Libxml_ElementEvents::NeedsNodesOrFail() {
    if (mHeardAny) return Fail();
    mNeedsNodes = true;
}

void TF_XML_Libxml_ElementEvents::Fail() { mFailed = true; }

bool TF_XML_Libxml_ElementEvents::Records(size_t bytes) {
    // An element that its record cannot hold fails the reading, where its offsets would wrap round.
    if (mRecord.Fits(bytes)) return true;
    Fail();
    return false;
}

bool TF_XML_Libxml_ElementEvents::Heard() {
    // The stream is asked before each node whether it has stopped.
    if (mHeardAny && mStream.Stopped()) Fail();
    return !mFailed && !mNeedsNodes;
}

bool TF_XML_Libxml_ElementEvents::CheckIdentifier(std::string_view value) {
    // libxml2 refuses an identifier that is no name, or that an earlier element gave.
    const std::string identifier(value);
    return xmlValidateNCName(reinterpret_cast<const xmlChar*>(identifier.c_str()), 1) == 0 &&
           mIdentifiers.insert(identifier).second;
}

void TF_XML_Libxml_ElementEvents::StartElement(std::string_view name) {
    // libxml2 bounds the depth as it builds its nodes, which these events do not, and not at all for long texts.
    if (IsTooDeep(mOpen.size() + mRecording)) return Fail();
    const auto isIdentifier = [](const Attribute& attribute) { return attribute.name == "xml:id"; };

    size_t recorded = name.size();
    for (const Attribute& attribute : mAttributes) {
        recorded += TF_XML_ElementRecord::kEventBytes + attribute.name.size() + attribute.value.size();
    }
    if (mRecording > 0) {
        if (!Records(recorded)) return;
        ++mRecording;
        mRecord.Start(name);
        for (const Attribute& attribute : mAttributes) {
            if (isIdentifier(attribute) && !CheckIdentifier(attribute.value)) return Fail();
            mRecord.Attribute(attribute.name, attribute.value);
        }
        return;
    }
    for (const Attribute& attribute : mAttributes) {
        if (isIdentifier(attribute) && !CheckIdentifier(attribute.value)) return Fail();
    }
    if (!Heard()) return;
    mHeardAny = true;
    TF_XML_Result* parent = mOpen.empty() ? nullptr : mOpen.back();
    mWideName.clear();
    mWideName.AppendUTF8(name);
    if (mStream.IsContainer(mTree, parent, mWideName.view())) {
        TF_XML_Result* container = mTree.AppendChild(mWideName.view(), {}, parent, nullptr, true);
        for (const Attribute& attribute : mAttributes) {
            mWideName.clear();
            mWideName.AppendUTF8(attribute.name);
            mTree.SetAttribute(mWideName.view(), {}, container)->value.AppendUTF8(attribute.value);
        }
        mOpen.push_back(container);
        return;
    }
    mRecord.Clear();
    if (!Records(recorded)) return;
    mRecord.Start(name);
    for (const Attribute& attribute : mAttributes) mRecord.Attribute(attribute.name, attribute.value);
    mRecording = 1;
}

void TF_XML_Libxml_ElementEvents::EndElement() {
    if (mRecording > 0) {
        mRecord.End();
        if (--mRecording > 0) return;
        TF_XML_Result* container = mOpen.empty() ? nullptr : mOpen.back();
        if (mStream.TakeRecord(mTree, container, mRecord)) return;
        const TF_XML_Results::Mark mark = mTree.GetMark();
        TF_XML_Result* made = mRecord.Build(mTree, container);
        if (made && mStream.TakeElement(mTree, made)) mTree.DiscardElementSince(mark);
        return;
    }
    if (!Heard()) return;
    if (mOpen.empty()) return Fail();
    TF_XML_Result* container = mOpen.back();
    mOpen.pop_back();
    mStream.EndContainer(mTree, container);
}

void TF_XML_Libxml_ElementEvents::Characters(std::string_view text) {
    if (mRecording > 0) {
        if (Records(text.size())) mRecord.Text(text);
        return;
    }
    (void)Heard();
}

void TF_XML_Libxml_ElementEvents::CDATA(std::string_view text) {
    if (mRecording > 0) {
        if (Records(text.size())) mRecord.CDATA(text);
        return;
    }
    (void)Heard();
}

void TF_XML_Libxml_ElementEvents::Comment(std::string_view text) {
    if (mRecording > 0) {
        if (Records(text.size())) mRecord.Comment(text);
        return;
    }
    (void)Heard();
}

void TF_XML_Libxml_ElementEvents::Instruction() {
    if (mRecording > 0) return mRecord.Instruction();
    (void)Heard();
}

}  // namespace Zelto
