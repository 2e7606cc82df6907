/*
 * Declares, as static functions only, the two directions of carrying step options through XML: the
 * Generate functions take a writer and the step's element and return an element, while the Get
 * functions take a reader and an element they may not change.
 */
#pragma once

#include "engine/foundation/xml/TF_XML_Result.h"

namespace Zelto {

// Forward declarations are enough here because both types appear only as references; a source file
// that calls into them needs their full headers.
class XMLIScriptStep;
class XMLScriptStep;

/// The options of the steps that embed, search, keep retrieval spaces, fine-tune and train models, save training data
/// and caption images.
struct ModelDataStepOptions {
    // The struct has no data members, so whatever a writer needs must come through its two
    // arguments.
    static TF_XML_Result* GenerateFineTuneLLMOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMEmbeddingOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMBulkEmbeddingOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMSearchOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateRAGSpaceOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateLLMTrainOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateSaveAsJSONLOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateInsertImageCaptionInFoundSetOptions(XMLScriptStep& writer, TF_XML_Result* step);
    static TF_XML_Result* GenerateInsertImageCaptionOptions(XMLScriptStep& writer, TF_XML_Result* step);

    // These return nothing, so a caller gets no word of an element that was absent or unknown. The
    // two image caption writers have no counterpart in this group.
    static void GetFineTuneLLMOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetSaveAsJSONLOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetRAGSpaceOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMEmbeddingOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMBulkEmbeddingOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMSearchOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
    static void GetLLMTrainOptions(XMLIScriptStep& reader, const TF_XML_Result* element);
};

}  // namespace Zelto
