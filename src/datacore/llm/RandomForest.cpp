/*
 * Grows regression trees from numeric rows and averages their predictions in a forest. Fitting
 * recurses from the root, choosing at each node the cut that lowers the squared error most, and
 * stores the nodes in one flat vector linked by index, with a parent ahead of its children.
 * Prediction walks those indexes down to a leaf. Saving turns the vector into text rows that
 * loading checks before a tree accepts them. A tree has nodes only after a fit or a successful
 * load, and the forest passes over trees without nodes.
 */
#include "datacore/llm/RandomForest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <random>

namespace Zelto {
namespace {

// These words tag the saved rows and are matched exactly on loading, so changing one makes rows
// saved earlier unreadable.
constexpr const char* kLeaf = "leaf";
constexpr const char* kSplit = "split";
constexpr const char* kForest = "forest";
constexpr const char* kTree = "tree";

// Fitting and predicting both read through here, so a short row falls on the same side of a
// threshold in both. The index must not be negative, as the cast would turn it into a huge one.
double ValueAt(const std::vector<double>& row, int32_t feature) {
    return static_cast<size_t>(feature) < row.size() ? row[static_cast<size_t>(feature)] : 0.0;
}

// Without a given precision, to_chars writes the shortest text that reads back as the same double,
// so thresholds survive saving exactly. That text fits well within 32 characters.
std::string Number(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// The whole text must be used up: "1.5" is read, while "1.5x" and an empty text fail.
bool ReadNumber(const std::string& text, double& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

bool ReadInteger(const std::string& text, int32_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

DecisionTree::DecisionTree(int32_t maxDepth, int32_t minSamplesSplit, int32_t numFeatures, int32_t maxFeatures)
    : mMaxDepth(std::max(maxDepth, 1)),
      mMinSamplesSplit(std::max(minSamplesSplit, 1)),
      mNumFeatures(numFeatures),
      mMaxFeatures(maxFeatures) {}

void DecisionTree::fit(const TrainingRows& rows, const std::vector<double>& labels) {
    mNodes.clear();
    const size_t count = std::min(rows.size(), labels.size());
    std::vector<size_t> examples(count);
    std::iota(examples.begin(), examples.end(), size_t{0});
    std::random_device device;
    // Each fit draws a new seed, so two fits on the same data can differ when features are picked
    // at random.
    Grow(rows, labels, examples, 0, device());
}

int32_t DecisionTree::Grow(const TrainingRows& rows, const std::vector<double>& labels, std::vector<size_t>& examples,
                           int32_t depth, uint32_t seed) {
    const auto index = static_cast<int32_t>(mNodes.size());
    // The node takes its place before its children are grown, which puts the root at 0 and gives
    // children higher indexes than their parent.
    mNodes.emplace_back();
    double sum = 0;
    for (const size_t example : examples) sum += labels[example];
    mNodes[static_cast<size_t>(index)].value = examples.empty() ? 0.0 : sum / static_cast<double>(examples.size());
    // At least two examples are needed for a cut, whatever the setting. The root has depth 0, so a
    // maximum depth of 1 allows one split with two leaves.
    if (depth >= mMaxDepth || examples.size() < static_cast<size_t>(std::max(mMinSamplesSplit, 2))) return index;

    size_t width = 0;
    for (const size_t example : examples) width = std::max(width, rows[example].size());
    if (mNumFeatures >= 1) width = std::min(width, static_cast<size_t>(mNumFeatures));
    if (width == 0) return index;
    std::vector<int32_t> features(width);
    std::iota(features.begin(), features.end(), 0);
    std::mt19937 random(seed);
    if (mMaxFeatures != 2) {
        // With 10 features the root is cut down to 3 and three shuffled ones are tried; the lower
        // bound of 1 keeps at least one.
        const auto tried = std::max<size_t>(1, static_cast<size_t>(std::sqrt(static_cast<double>(width))));
        std::shuffle(features.begin(), features.end(), random);
        features.resize(tried);
    }

    // The split with the least squared error of its two sides, found by a sweep over the sorted values.
    double bestError = 0;
    for (const size_t example : examples) {
        const double d = labels[example] - mNodes[static_cast<size_t>(index)].value;
        bestError += d * d;
    }
    const double parentError = bestError;
    int32_t bestFeature = -1;
    double bestThreshold = 0;
    std::vector<std::pair<double, double>> sorted(examples.size());
    for (const int32_t feature : features) {
        for (size_t i = 0; i < examples.size(); ++i) {
            sorted[i] = {ValueAt(rows[examples[i]], feature), labels[examples[i]]};
        }
        // Sorting lets one pass try every cut, moving one example at a time from the high sums to
        // the low ones.
        std::ranges::sort(sorted);
        double lowSum = 0, lowSquares = 0;
        double highSum = 0, highSquares = 0;
        for (const auto& [value, label] : sorted) {
            highSum += label;
            highSquares += label * label;
        }
        for (size_t i = 0; i + 1 < sorted.size(); ++i) {
            const double label = sorted[i].second;
            lowSum += label;
            lowSquares += label * label;
            highSum -= label;
            highSquares -= label * label;
            // Equal values cannot be parted by a threshold. The sums above are updated before this
            // skip, so they stay right for the next cut.
            if (sorted[i].first == sorted[i + 1].first) continue;
            const auto low = static_cast<double>(i + 1);
            const auto high = static_cast<double>(sorted.size() - i - 1);
            // The squared error of a side is its sum of squares less its squared sum over its
            // count. For values 1, 2, 3, 4 with labels 0, 0, 10, 10 the parent error is 100;
            // cutting after the second gives 0 + (200 - 400 / 2) = 0, with threshold 2.5.
            const double error = (lowSquares - lowSum * lowSum / low) + (highSquares - highSum * highSum / high);
            // The small margin keeps rounding noise from passing as a gain, so examples with equal
            // labels stay a leaf. On a tie the cut found first stays.
            if (error < bestError - 1e-12 * std::max(1.0, parentError)) {
                bestError = error;
                bestFeature = feature;
                bestThreshold = (sorted[i].first + sorted[i + 1].first) / 2;
            }
        }
    }
    if (bestFeature < 0) return index;

    std::vector<size_t> lower, higher;
    for (const size_t example : examples) {
        (ValueAt(rows[example], bestFeature) <= bestThreshold ? lower : higher).push_back(example);
    }
    // The caller's list is used up here to free its memory before the recursion goes deeper; no
    // caller reads it afterwards.
    examples.clear();
    examples.shrink_to_fit();
    const int32_t lowerNode = Grow(rows, labels, lower, depth + 1, static_cast<uint32_t>(random()));
    const int32_t higherNode = Grow(rows, labels, higher, depth + 1, static_cast<uint32_t>(random()));
    // The reference is taken only after both calls, because growing the children appends to the
    // vector and may move its storage.
    Node& node = mNodes[static_cast<size_t>(index)];
    node.feature = bestFeature;
    node.threshold = bestThreshold;
    node.lower = lowerNode;
    node.higher = higherNode;
    return index;
}

double DecisionTree::predict(const std::vector<double>& row) const {
    if (mNodes.empty()) return 0;
    size_t at = 0;
    while (mNodes[at].feature >= 0) {
        const Node& node = mNodes[at];
        // The comparison must match the one that parted the examples in Grow, with equal values
        // going to the lower side.
        at = static_cast<size_t>(ValueAt(row, node.feature) <= node.threshold ? node.lower : node.higher);
    }
    return mNodes[at].value;
}

ModelRows DecisionTree::Save() const {
    ModelRows rows;
    rows.reserve(mNodes.size());
    for (const Node& node : mNodes) {
        if (node.feature < 0) {
            rows.push_back({kLeaf, Number(node.value)});
        } else {
            rows.push_back({kSplit, std::to_string(node.feature), Number(node.threshold), std::to_string(node.lower),
                            std::to_string(node.higher)});
        }
    }
    return rows;
}

bool DecisionTree::Load(const ModelRows& rows) {
    mNodes.clear();
    std::vector<Node> nodes(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<std::string>& cells = rows[i];
        Node& node = nodes[i];
        // A child must lie after its parent and inside the rows. Each step in predict then moves
        // forward, so loaded rows cannot make it loop or leave the vector.
        const auto below = [&](int32_t child) { return child > static_cast<int32_t>(i) && child < std::ssize(rows); };
        const bool read = cells.size() == 2 && cells[0] == kLeaf ? ReadNumber(cells[1], node.value)
                          : cells.size() == 5 && cells[0] == kSplit
                              ? ReadInteger(cells[1], node.feature) && node.feature >= 0 &&
                                    ReadNumber(cells[2], node.threshold) && ReadInteger(cells[3], node.lower) &&
                                    ReadInteger(cells[4], node.higher) && below(node.lower) && below(node.higher)
                              : false;
        if (!read) return false;
    }
    // Nodes are taken over only once every row has been read, so a failure midway leaves the tree
    // empty.
    mNodes = std::move(nodes);
    return true;
}

RandomForest::RandomForest(int32_t numTrees, int32_t maxDepth, int32_t minSamplesSplit, int32_t numFeatures,
                           int32_t maxFeatures)
    : mNumTrees(numTrees),
      mMaxDepth(maxDepth),
      mMinSamplesSplit(minSamplesSplit),
      mNumFeatures(numFeatures),
      mMaxFeatures(maxFeatures) {}

void RandomForest::addTree(std::shared_ptr<DecisionTree> tree) {
    // Null trees are dropped here because the other methods dereference each entry unchecked.
    if (tree) mTrees.push_back(std::move(tree));
}

double RandomForest::predict(const std::vector<double>& row) const {
    double sum = 0;
    size_t fitted = 0;
    for (const auto& tree : mTrees) {
        if (!tree->IsFitted()) continue;
        sum += tree->predict(row);
        ++fitted;
    }
    return fitted ? sum / static_cast<double>(fitted) : 0.0;
}

ModelRows RandomForest::SaveTrees() const {
    ModelRows rows;
    const auto fitted = std::ranges::count_if(mTrees, [](const auto& tree) { return tree->IsFitted(); });
    rows.push_back({kForest, std::to_string(mNumTrees), std::to_string(mMaxDepth), std::to_string(mMinSamplesSplit),
                    std::to_string(mNumFeatures), std::to_string(mMaxFeatures), std::to_string(fitted)});
    for (const auto& tree : mTrees) {
        if (!tree->IsFitted()) continue;
        ModelRows nodes = tree->Save();
        // The node count tells LoadTrees where this tree ends. Indexes inside the node rows count
        // from the tree's own root, not from the start of the forest's rows.
        rows.push_back({kTree, std::to_string(nodes.size())});
        for (auto& node : nodes) rows.push_back(std::move(node));
    }
    return rows;
}

void RandomForest::LoadTrees(const ModelRows& rows) {
    mTrees.clear();
    if (rows.empty() || rows[0].size() != 7 || rows[0][0] != kForest) return;
    int32_t settings[5];
    for (size_t i = 0; i < 5; ++i) {
        if (!ReadInteger(rows[0][i + 1], settings[i])) return;
    }
    mNumTrees = settings[0];
    mMaxDepth = settings[1];
    mMinSamplesSplit = settings[2];
    mNumFeatures = settings[3];
    mMaxFeatures = settings[4];
    std::vector<std::shared_ptr<DecisionTree>> trees;
    for (size_t at = 1; at < rows.size();) {
        int32_t count = 0;
        // The count must fit in the rows left after this one: with 7 rows and a tree row at 1, at
        // most 5 nodes are accepted.
        if (rows[at].size() != 2 || rows[at][0] != kTree || !ReadInteger(rows[at][1], count) || count < 1 ||
            static_cast<size_t>(count) > rows.size() - at - 1) {
            return;
        }
        const ModelRows nodes(rows.begin() + static_cast<std::ptrdiff_t>(at + 1),
                              rows.begin() + static_cast<std::ptrdiff_t>(at + 1 + static_cast<size_t>(count)));
        auto tree = std::make_shared<DecisionTree>(mMaxDepth, mMinSamplesSplit, mNumFeatures, mMaxFeatures);
        if (!tree->Load(nodes)) return;
        trees.push_back(std::move(tree));
        // Steps over the tree row and its nodes: from 1 with 3 nodes, the next tree row is
        // expected at 5.
        at += 1 + static_cast<size_t>(count);
    }
    // Reached only when every tree was read; one bad block leaves the forest without trees rather
    // than with some of them.
    mTrees = std::move(trees);
}

}  // namespace Zelto
