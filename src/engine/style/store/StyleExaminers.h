#pragma once

#include <vector>

#include "engine/style/store/IStyle.h"
#include "engine/style/vocabulary/ObjectType.h"

namespace Zelto {

/// Is shown the styles of a cascade for one object type, highest precedence first.
class IStyleExaminer {
public:
    /// Whether the walk starts with the item's own style.
    enum class Local : bool { kSkip, kInclude };

    explicit IStyleExaminer(const TFStyle::ObjectType& type, Local local = Local::kSkip) : mType(type), mLocal(local) {}
    virtual ~IStyleExaminer() = default;

    /// False ends the walk.
    virtual bool operator()(const IStyle& style) = 0;

    const TFStyle::ObjectType& GetObjectType() const { return mType; }
    bool IncludesLocal() const { return mLocal == Local::kInclude; }

private:
    const TFStyle::ObjectType& mType;
    Local mLocal;
};

/// Puts one question to each style, and stops at the first answer that is neither false nor null.
template <class Question>
class FirstAnswerExaminer final : public IStyleExaminer {
public:
    FirstAnswerExaminer(const TFStyle::ObjectType& type, Question question, Local local = Local::kSkip)
        : IStyleExaminer(type, local), mQuestion(question) {}

    bool operator()(const IStyle& style) override {
        answer = mQuestion(style);
        return !answer;
    }

    std::invoke_result_t<Question, const IStyle&> answer{};

private:
    Question mQuestion;
};

/// Appends every style to a list.
class AddStylesInCascadingOrderExaminer final : public IStyleExaminer {
public:
    AddStylesInCascadingOrderExaminer(const TFStyle::ObjectType& type, std::vector<const IStyle*>& styles)
        : IStyleExaminer(type), mStyles(styles) {}

    bool operator()(const IStyle& style) override {
        mStyles.push_back(&style);
        return true;
    }

private:
    std::vector<const IStyle*>& mStyles;
};

}  // namespace Zelto
