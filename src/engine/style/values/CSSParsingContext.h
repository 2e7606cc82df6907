#pragma once

#include <utility>

#include "basekit/io/UniversalPath.h"

namespace Zelto {

class DBFileUser;
class DBLogger;
class ImageMemoryManager;

/// What the readers of property values need of one reading of theme CSS.
class CSSParsingContext {
public:
    CSSParsingContext(const DBFileUser& file, ImageMemoryManager& images, DBLogger* logger, UniversalPath baseFolder)
        : mFile(file), mImages(images), mLogger(logger), mBaseFolder(std::move(baseFolder)) {}

    /// The file whose fonts the CSS names.
    const DBFileUser& GetFile() const { return mFile; }
    /// Stores the pictures that the CSS names or holds.
    ImageMemoryManager& GetImageMemoryManager() const { return mImages; }
    /// May be null.
    DBLogger* GetLogger() const { return mLogger; }
    /// The folder in or below which picture files lie. Empty for CSS that came as text, which can name no files.
    const UniversalPath& GetBaseFolder() const { return mBaseFolder; }

private:
    const DBFileUser& mFile;
    ImageMemoryManager& mImages;
    DBLogger* mLogger;
    UniversalPath mBaseFolder;
};

}  // namespace Zelto
