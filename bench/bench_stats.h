// The benchmark's figures: each a median with its spread over repetitions,
// its targets, the one table it prints, its JSON, and the comparison of two
// runs' JSON.
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct Spread {
    double median = 0, min = 0, max = 0, q1 = 0, q3 = 0;
    int count = 0;  // 0: not measured
};

// Median and quartiles by linear interpolation between the sorted samples.
Spread Summarize(std::vector<double> samples);

// A target is met when the figure is below `limit` (or at least `limit`
// with `atLeast`).
struct Target {
    bool set = false;
    bool atLeast = false;
    double limit = 0;
    std::string why;  // what the figure is measured against, for the table
};

struct Figure {
    std::string key;    // the JSON key
    std::string label;  // the table's words
    std::string unit;   // "us", "ms", "fps", "%", "MB", "x"...
    Spread spread;
    Target target;
    std::string note;  // shown after the verdict (e.g. why it was not measured)
    std::string text;  // a figure that is words (which renderer was chosen), not a number
};

// Not measured counts as missed: a target cannot be met by skipping it.
bool TargetMet(const Figure& f);

class Report {
public:
    Figure& Add(const std::string& key, const std::string& label, const std::string& unit, const Spread& s);
    // A figure that is one number (a single run, or a ratio of medians).
    Figure& AddValue(const std::string& key, const std::string& label, const std::string& unit, double v);
    // Words: in the table its first word, then the whole; in the JSON a string.
    Figure& AddText(const std::string& key, const std::string& label, const std::string& text);
    // Shown in the table only when the figure could not be measured.
    Figure& Missing(const std::string& key, const std::string& label, const std::string& unit,
                    const std::string& why);
    void Section(const std::string& title);
    const Figure* Find(const std::string& key) const;
    const std::vector<Figure>& Figures() const { return figures; }
    bool AllTargetsMet() const;

    std::string Table() const;
    // Every figure's median as a number under its key, its spread under
    // "spread", the targets under "targets" and `meta` as given.
    nlohmann::ordered_json Json(const nlohmann::ordered_json& meta) const;

private:
    struct Row {
        bool section;
        std::string title;
        size_t figure;
    };
    std::vector<Figure> figures;
    std::vector<Row> rows;
};

// Two runs' JSON side by side: every numeric figure of either, with
// new/old, and the first word of every figure in words. Unknown or missing
// figures are shown as "-".
std::string CompareTable(const nlohmann::ordered_json& before, const nlohmann::ordered_json& after);
