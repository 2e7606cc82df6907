/*
 * Keeps the comment's text in the parameter itself and returns it for display, without a label; it
 * counts as visible and specified even when the text is empty.
 */
#pragma once

#include "engine/script/text/parameters/ScriptStepParameter.h"

namespace Zelto {

/// The text of a comment step.
class CommentParameter : public ScriptStepParameter {
public:
    CommentParameter(unistring text, ParameterImportance importance)
        : ScriptStepParameter(ParameterType::kComment, {}, importance), mText(std::move(text)) {}

    unistring GetDisplayValue() override { return mText; }
    bool IsVisible() const override { return true; }
    bool IsSpecified() const override { return true; }

    void SetValue(const unistring& text);

private:
    unistring mText;
};

}  // namespace Zelto
