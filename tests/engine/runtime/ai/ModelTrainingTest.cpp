/*
 * Trains models through scripts on records of labelled points and checks the noted error codes and
 * the forest that ends up registered. AddPoints writes the records, which must be there before Run
 * performs the training. Step and Train build the script, Run returns the noted values joined by
 * spaces, and Registered fetches the model by name from the same file. The last test needs no
 * script and drives DecisionTree and RandomForest directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Thread.h"
#include "datacore/llm/RandomForest.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepSlots.h"
#include "support/engine/ScriptRunner.h"

namespace Zelto::Test {
namespace {

using enum StepId;
namespace Slot = StepSlot::LLMTrain;
namespace Flag = StepFlag::LLMTrain;
namespace Action = StepChoice::TrainAction;

/// Points of the unit square, labelled 1 above the diagonal and 0 below it.
struct Point {
    double x, y;
    double label() const { return y > x ? 1.0 : 0.0; }
};

std::vector<Point> Points(size_t count, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(0, 1);
    std::vector<Point> points;
    // A braced list is evaluated left to right, so x takes the first draw and y the second. The
    // fixed seed makes the generator repeat its sequence.
    for (size_t i = 0; i < count; ++i) points.push_back({coordinate(random), coordinate(random)});
    return points;
}

class ModelTrainingTest : public testing::Test, public ScriptRunner {
protected:
    using ScriptRunner::Run;

    void SetUp() override {
        vectors = AddField(File(), customers.occurrence, u"Vector");
        labels = AddField(File(), customers.occurrence, u"Label");
        model = AddField(File(), customers.occurrence, u"Model", DBDataType::kContainer);
    }

    // The name is a calculation, so it carries its own quotes, while Registered looks for the bare
    // name. The action is passed on unchecked, which lets a test send an unknown one such as 9.
    ScriptWriter& Step(ScriptWriter& script, int32_t action, const unistring& name = u"\"Diagonal\"") {
        return script.Add(kLLMTrain)
            .Calc(name, Slot::kModelName)
            .With([=, this](ScriptStep& step, ScriptStepList& list) {
                step.SetListValue(list, Slot::kAction, action);
                step.SetFieldSpec(list, vectors, Slot::kVectorField);
                step.SetFieldSpec(list, labels, Slot::kTargetField);
            });
    }

    // The options travel as a text literal inside a calculation, so {"numTrees": 4} becomes
    // "{\"numTrees\": 4}". Empty options leave out both the flag and the calculation.
    ScriptWriter& Train(ScriptWriter& script, const std::string& options = R"({"numTrees": 4})") {
        Step(script, Action::kTrain).Flag(Flag::kVectorField | Flag::kTargetField);
        if (!options.empty()) {
            unistring quoted = unistring::FromUTF8(options);
            quoted.ReplaceAll(u"\"", u"\\\"");
            script.Flag(Flag::kParameters).Calc(u"\"" + quoted + u"\"", Slot::kParameters);
        }
        return script;
    }

    void AddPoints(const std::vector<Point>& points) const {
        for (const Point& point : points) {
            // Both fields get a bracketed list as text. std::to_string writes six decimals, so
            // (0.25, 0.75) is stored as [0.250000, 0.750000], and the cast to int makes its label
            // [1].
            AddRecord(File(), {{vectors, "[" + std::to_string(point.x) + ", " + std::to_string(point.y) + "]"},
                               {labels, "[" + std::to_string(static_cast<int>(point.label())) + "]"}});
        }
    }

    std::shared_ptr<RandomForest> Registered(const unistring& name = u"Diagonal") const {
        std::shared_ptr<RandomForest> forest;
        return File().FindLLMTrainModel(name, forest) ? forest : nullptr;
    }

    DBFieldSpec vectors, labels, model;
};

TEST_F(ModelTrainingTest, AForestTrainedOnLabelledRecordsClassifiesHeldBackPoints) {
    // Training draws its samples at random: enough points and trees keep the score far from the bound.
    AddPoints(Points(400, 7));
    ScriptWriter script = Script();
    EXPECT_EQ(Run(Train(script, R"({"numTrees": 9})").NoteError()), "0");
    const std::shared_ptr<RandomForest> forest = Registered();
    ASSERT_TRUE(forest);
    EXPECT_EQ(forest->GetTreeCount(), 9u);
    size_t right = 0;
    const std::vector<Point> heldBack = Points(100, 11);
    for (const Point& point : heldBack) right += (forest->predict({point.x, point.y}) > 0.5) == (point.label() > 0.5);
    EXPECT_GE(right, 80u) << right;  // chance is about 50
}

TEST_F(ModelTrainingTest, AModelIsSavedLoadedAndUnloaded) {
    AddPoints(Points(30, 3));
    ScriptWriter script = Script();
    // Training with a target saves the model there too.
    Train(script).Field(model).NoteError();
    Step(script, Action::kSave).Variable(u"$model").NoteError();
    // This save puts the model's name into the label of the current record, as the final note
    // shows. It has to follow the training, which reads that field as its target.
    Step(script, Action::kSave).Field(labels).NoteError();
    script.Add(kCommitRecord);
    Step(script, Action::kUnload).NoteError();
    Step(script, Action::kUnload).NoteError();
    Step(script, Action::kSave).Variable(u"$none").NoteError();
    Step(script, Action::kLoad, u"\"From field\"").Field(model).NoteError();
    Step(script, Action::kLoad, u"\"From variable\"").Variable(u"$model").NoteError();
    script.Set(u"$line", u"\"one line\"");
    Step(script, Action::kLoad, u"\"Empty\"").Variable(u"$line").NoteError();
    script.Note(u"Customers::Label");
    EXPECT_EQ(Run(script), "0 0 0 0 894 894 0 0 0 Diagonal");

    for (const unistring name : {u"From field", u"From variable"}) {
        const std::shared_ptr<RandomForest> loaded = Registered(name);
        ASSERT_TRUE(loaded) << name.ToUTF8();
        EXPECT_EQ(loaded->GetTreeCount(), 4u);
        // The pass for the variable is the telling one: its trees must equal those loaded from the
        // field, though two different steps saved them.
        EXPECT_EQ(loaded->SaveTrees(), Registered(u"From field")->SaveTrees());
    }
    ASSERT_TRUE(Registered(u"Empty"));
    EXPECT_EQ(Registered(u"Empty")->GetTreeCount(), 0u);
}

TEST_F(ModelTrainingTest, TheStepChecksItsParametersAndData) {
    AddPoints(Points(5, 5));
    // The callback runs before NoteError, so what it sets belongs to the step whose error is
    // noted. A later Calc for the same slot replaces the earlier one, as with the empty model
    // name.
    const auto run = [&](const std::function<void(ScriptWriter&)>& more) {
        ScriptWriter script = Script();
        more(script);
        return Run(script.NoteError());
    };
    EXPECT_EQ(run([&](ScriptWriter& s) { Train(s, {}).Calc(u"\"\"", Slot::kModelName); }), "102");
    EXPECT_EQ(run([&](ScriptWriter& s) {
                  Train(s, {}).With(
                      [](ScriptStep& step, ScriptStepList& list) { step.SetListValue(list, Slot::kAlgorithm, 1); });
              }),
              "888");
    EXPECT_EQ(run([&](ScriptWriter& s) { Step(s, 9); }), "5");
    EXPECT_FALSE(Registered());

    // Options out of range or of the wrong kind keep their defaults.
    EXPECT_EQ(run([&](ScriptWriter& s) {
                  Train(s, R"({"numTrees": 2, "NumTrees": 7, "numFeatures": 1536, "maxFeatures": 3, "maxDepth": 2.5})");
              }),
              "0");
    // numTrees gives the 2 trees, while 7, 1536, 3 and 2.5 leave no trace in this first saved row.
    EXPECT_EQ(Registered()->SaveTrees()[0], (std::vector<std::string>{"forest", "2", "10", "2", "-1", "1", "2"}));
}

TEST_F(ModelTrainingTest, UnusableRecordsFailTheTrainingUnlessTheyAreLeftOut) {
    AddPoints(Points(6, 9));
    // One record has a good vector and a bad label, the next the reverse. Neither field is empty,
    // so the skip flag must also leave out text that cannot be read.
    AddRecord(File(), {{vectors, "[0.5, 0.5]"}, {labels, "no number"}});
    AddRecord(File(), {{vectors, "no vector"}, {labels, "1"}});
    ScriptWriter strict = Script();
    EXPECT_EQ(Run(Train(strict).NoteError()), "889");
    EXPECT_FALSE(Registered());
    // The last two records are left out, and the others train the model.
    ScriptWriter lenient = Script();
    EXPECT_EQ(Run(Train(lenient).Flag(Flag::kSkipEmptyRecords).NoteError()), "0");
    ASSERT_TRUE(Registered());
    EXPECT_EQ(Registered()->GetTreeCount(), 4u);
}

/// Stops a task of trees once its first tree is queued.
class StopTrees : public TaskHandler {
public:
    // Tasks with another message run on. For 190 the answer is true at a count of 0 and false from
    // 1 on.
    bool Continue(Task& task) override { return task.GetMessageID() != 190 || task.GetCurrent() < 1; }
};

TEST_F(ModelTrainingTest, ACancelledTrainingRegistersAndSavesNothing) {
    AddPoints(Points(10, 1));
    StopTrees handler;
    // The handler must be in place before Run, and it is declared first so that it outlives the
    // scoped object that refers to it.
    const ScopedTaskHandler scoped(&handler);
    ScriptWriter script = Script();
    // The two ones differ in meaning: the first is the error code of the cancelled step, the
    // second the true result of IsEmpty.
    EXPECT_EQ(Run(Train(script).Field(model).NoteError().Note(u"IsEmpty(Customers::Model)")), "1 1");
    EXPECT_FALSE(Registered());
}

TEST(RandomForestTest, RaggedOrEmptyRowsAndDamagedModelsAreBorne) {
    DecisionTree tree(10, 2, -1, 2);
    tree.fit({{1.0}, {2.0, 5.0}, {}, {3.0, 7.0, 1.0}}, {1, 2, 0, 3});
    EXPECT_TRUE(tree.IsFitted());
    EXPECT_DOUBLE_EQ(tree.predict({3.0, 7.0, 1.0}), 3.0);
    DecisionTree empty(10, 2, -1, 1);
    empty.fit({}, {});
    EXPECT_DOUBLE_EQ(empty.predict({1.0}), 0.0);

    RandomForest forest;
    forest.addTree(std::make_shared<DecisionTree>(tree));
    forest.addTree(std::make_shared<DecisionTree>(3, 2, -1, 1));  // never fitted
    // The unfitted tree has no say: averaged in as 0, it would pull the result from 2 down to 1.
    // It is not carried over to the copy either, which ends up with one tree.
    EXPECT_DOUBLE_EQ(forest.predict({2.0, 5.0}), 2.0);
    RandomForest copy;
    copy.LoadTrees(forest.SaveTrees());
    EXPECT_EQ(copy.GetTreeCount(), 1u);
    EXPECT_DOUBLE_EQ(copy.predict({2.0, 5.0}), 2.0);
    for (ModelRows damaged : {ModelRows{}, ModelRows{{"forest"}},
                              ModelRows{{"forest", "1", "1", "1", "1", "1", "1"},
                                        {"tree", "2"},
                                        {"split", "0", "1.5", "0", "1"},
                                        {"leaf", "1"}}}) {
        // On the first pass the copy still holds the tree loaded above, so a count of 0 also shows
        // that loading a damaged model clears what was there.
        copy.LoadTrees(damaged);
        EXPECT_EQ(copy.GetTreeCount(), 0u);
    }
}

}  // namespace
}  // namespace Zelto::Test
