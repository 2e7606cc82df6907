#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zelto {

/// Rows of training data: one vector of numbers per example. Rows may differ in length; a missing number reads as 0.
using TrainingRows = std::vector<std::vector<double>>;
/// A model in text form: rows of cells.
using ModelRows = std::vector<std::vector<std::string>>;

/// A regression tree: each inner node compares one number of a row with a threshold, and each leaf gives the mean
/// label of the examples that reached it. A split is chosen by the largest drop of the squared error. Not thread-safe;
/// it is fitted on one thread and read once that has ended.
class DecisionTree {
public:
    /// `maxDepth` and `minSamplesSplit` below 1 count as 1. `numFeatures` is how many numbers of a row are looked at,
    /// from the first (below 1: all); `maxFeatures` says how many of them each split tries: 1 the square root of
    /// their number, chosen at random, 2 all of them.
    DecisionTree(int32_t maxDepth, int32_t minSamplesSplit, int32_t numFeatures, int32_t maxFeatures);

    /// Fits the tree afresh. Rows beyond the labels, and labels beyond the rows, are not used; no rows leave a tree
    /// that predicts 0.
    void fit(const TrainingRows& rows, const std::vector<double>& labels);
    bool IsFitted() const { return !mNodes.empty(); }
    double predict(const std::vector<double>& row) const;

    /// One row per node, the root first: "leaf" and its value, or "split", the number's index, the threshold and the
    /// indexes of the two nodes below (lower or equal, then greater).
    ModelRows Save() const;
    /// False, leaving the tree empty, for rows that are no tree.
    bool Load(const ModelRows& rows);

private:
    struct Node {
        int32_t feature = -1;  ///< -1 for a leaf.
        double threshold = 0;
        int32_t lower = -1;
        int32_t higher = -1;
        double value = 0;
    };

    int32_t Grow(const TrainingRows& rows, const std::vector<double>& labels, std::vector<size_t>& examples,
                 int32_t depth, uint32_t seed);

    int32_t mMaxDepth;
    int32_t mMinSamplesSplit;
    int32_t mNumFeatures;
    int32_t mMaxFeatures;
    std::vector<Node> mNodes;
};

/// Trees fitted on samples of the same data, whose predictions are averaged.
class RandomForest {
public:
    RandomForest(int32_t numTrees = 10, int32_t maxDepth = 10, int32_t minSamplesSplit = 2, int32_t numFeatures = -1,
                 int32_t maxFeatures = 1);

    /// The tree may be fitted after it has been added; one that is never fitted is left out of predictions.
    void addTree(std::shared_ptr<DecisionTree> tree);
    size_t GetTreeCount() const { return mTrees.size(); }
    /// The mean of the fitted trees' predictions; 0 without any.
    double predict(const std::vector<double>& row) const;

    /// The forest as rows of text: a first row "forest" with its five settings and its count of fitted trees, then for
    /// each such tree a row "tree" with its count of nodes, followed by its nodes.
    ModelRows SaveTrees() const;
    /// Replaces the trees by those of the rows. Rows that hold no forest, none among them, leave no trees.
    void LoadTrees(const ModelRows& rows);

private:
    int32_t mNumTrees;
    int32_t mMaxDepth;
    int32_t mMinSamplesSplit;
    int32_t mNumFeatures;
    int32_t mMaxFeatures;
    std::vector<std::shared_ptr<DecisionTree>> mTrees;
};

}  // namespace Zelto
