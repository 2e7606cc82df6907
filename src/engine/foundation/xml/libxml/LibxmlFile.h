#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "basekit/core/Error.h"
#include "engine/foundation/xml/libxml/Libxml.h"

namespace Zelto {

/// A file that libxml2 reads through callbacks, on a descriptor that closes on exec: libxml2's own opening of a path
/// leaves the file to every program that the host starts while it is read. Paths are plain, never URIs. A file packed
/// by gzip is unpacked as it is read, a piece at a time, as libxml2 unpacks the files that it opens itself, so that
/// the parse sees the document that it holds, within the bounds of any other.
class LibxmlFile {
public:
    /// Tells a read that waits on a pipe to give up.
    using Stopped = std::function<bool()>;

    /// For as long as it lives, hears why a file that this class reads on this thread failed: libxml2 takes a read
    /// that fails for the end of the file, and may find a whole document in what came before, so a packed file cut in
    /// its trailer, or one damaged past the document's end, would read as whole. Watches nest; each hears of every
    /// failure within it, and keeps the first. Not for another thread's reads.
    class Watch {
    public:
        Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;
        ~Watch();

        bool Failed() const { return !mFailure.empty(); }
        /// What failed, as a sentence for a parse error; empty where nothing did.
        const std::string& GetFailure() const { return mFailure; }
        /// `kXMLParseFailed`, with what failed where something did; a limit of the process that the opening of a file
        /// reached (too many open files, not enough memory) as itself.
        Error ParseError() const { return ParseError(mFailure, mCode); }
        static Error ParseError(const std::string& failure, Error::Code code = Error::kXMLParseFailed);

        /// Tells every watch of this thread of a failure, and of the limit that it reached, if any.
        static void Note(const std::string& failure, Error::Code code = Error::kXMLParseFailed);

    private:
        Watch* mOuter;
        std::string mFailure;
        Error::Code mCode = Error::kXMLParseFailed;
    };

    /// The file as the context of the callbacks, which Close takes; null, with errno set, where the file cannot be
    /// opened. A named pipe is opened without waiting for a writer, and its reads wait for bytes a slice of time at a
    /// time, asking `stopped` between slices.
    static void* Open(const std::string& path, Stopped stopped = {});
    /// The bytes of the document that the file holds; -1 where it cannot be read, or it is packed and cut or
    /// damaged, or a wait on a pipe was stopped (errno ECANCELED). A failure comes after the bytes that were read
    /// before it, and the thread's watches hear of every failure but a stop.
    static int Read(void* file, char* buffer, int length);
    static int Close(void* file);
    /// The bytes taken from the file so far, packed ones as they are stored.
    static uint64_t StoredBytesRead(const void* file);

    /// A buffer over the file, which closes it as it goes; null where the file cannot be opened.
    static LibxmlInputBuffer OpenBuffer(const std::string& path, xmlCharEncoding encoding = XML_CHAR_ENCODING_NONE);
};

}  // namespace Zelto
