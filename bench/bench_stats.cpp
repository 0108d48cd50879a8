/*
 * Turns raw samples into medians with their spread, collects them in a report, and writes that as
 * a text table or as JSON, from which two runs can be compared. Every figure enters through Add,
 * which files it together with a row; the rows keep the printing order, section titles included.
 * Callers set the target on the figure they get back, and TargetMet judges it when the table, the
 * JSON or the overall verdict is asked for. So targets have to be in place before the output is
 * made.
 */
#include "bench/bench_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

// Samples that are NaN or infinite are dropped before sorting, as NaN has no place in the order
// std::sort relies on. If none remain, the default Spread goes back with count 0, which the rest
// of the code reads as not measured.
Spread Summarize(std::vector<double> samples) {
    Spread s;
    samples.erase(std::remove_if(samples.begin(), samples.end(), [](double v) { return !std::isfinite(v); }),
                  samples.end());
    if (samples.empty()) return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // Finds the value a share q of the way along the sorted samples. For {1, 4} and q = 0.25, pos
    // is 0.25, so the result is 1 + 3 * 0.25 = 1.75. With a single sample lo + 1 would run past
    // the end, hence the clamp on hi.
    auto at = [&](double q) {
        const double pos = q * double(n - 1);
        const size_t lo = size_t(pos);
        const size_t hi = std::min(lo + 1, n - 1);
        return samples[lo] + (samples[hi] - samples[lo]) * (pos - double(lo));
    };
    s.count = int(n);
    s.min = samples.front();
    s.max = samples.back();
    s.median = at(0.5);
    s.q1 = at(0.25);
    s.q3 = at(0.75);
    return s;
}

// The limit itself passes for atLeast and fails otherwise: 0.6 against "below 0.6" is a miss. A
// figure without a target passes even when unmeasured.
bool TargetMet(const Figure& f) {
    if (!f.target.set) return true;
    if (f.spread.count == 0) return false;
    return f.target.atLeast ? f.spread.median >= f.target.limit : f.spread.median < f.target.limit;
}

// The returned reference points into a vector and may dangle after the next Add, so set the target
// or note straight away. The row holds an index for the same reason. Keys are not checked for
// duplicates: Find would return the first, while Json keeps the value of the last.
Figure& Report::Add(const std::string& key, const std::string& label, const std::string& unit, const Spread& s) {
    figures.push_back(Figure{key, label, unit, s, {}, {}, {}});
    rows.push_back(Row{false, {}, figures.size() - 1});
    return figures.back();
}

// Going through Summarize gives count 1, shown as "(one run)". A NaN or infinite v, such as a
// ratio over zero, becomes an unmeasured figure.
Figure& Report::AddValue(const std::string& key, const std::string& label, const std::string& unit, double v) {
    return Add(key, label, unit, Summarize({v}));
}

Figure& Report::AddText(const std::string& key, const std::string& label, const std::string& text) {
    Figure& f = Add(key, label, "", Spread{});
    f.text = text;
    return f;
}

// The count stays 0, so a target set on the result afterwards counts as missed.
Figure& Report::Missing(const std::string& key, const std::string& label, const std::string& unit,
                        const std::string& why) {
    Figure& f = Add(key, label, unit, Spread{});
    f.note = why;
    return f;
}

// The 0 is a filler: Table does not read the index of a section row.
void Report::Section(const std::string& title) { rows.push_back(Row{true, title, 0}); }

// The pointer is into the figures vector and has the same short life as Add's reference; null
// means no such key.
const Figure* Report::Find(const std::string& key) const {
    for (const Figure& f : figures)
        if (f.key == key) return &f;
    return nullptr;
}

bool Report::AllTargetsMet() const {
    return std::all_of(figures.begin(), figures.end(), TargetMet);
}

namespace {

// Decimals shrink as the value grows: 2.5 gives "2.500", 12.34 gives "12.3" and 20000 gives
// "20000". Tiny values switch to significant digits, since 0.0004 would otherwise print as 0.000;
// zero itself skips that branch.
std::string Number(double v) {
    char text[32];
    const double a = std::fabs(v);
    if (a > 0 && a < 0.001) std::snprintf(text, sizeof text, "%.3g", v);
    else if (a >= 100) std::snprintf(text, sizeof text, "%.0f", v);
    else if (a >= 10) std::snprintf(text, sizeof text, "%.1f", v);
    else std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Without a space, find returns npos and substr hands back the whole text.
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

// Unused arguments are empty strings, and printf ignores those beyond the pattern's columns, so
// the five-column comparison can share this with the six-column table. A line is limited to 511
// characters.
std::string Format(const char* pattern, const std::string& a, const std::string& b = {},
                   const std::string& c = {}, const std::string& d = {}, const std::string& e = {},
                   const std::string& f = {}) {
    char line[512];
    std::snprintf(line, sizeof line, pattern, a.c_str(), b.c_str(), c.c_str(), d.c_str(), e.c_str(), f.c_str());
    return line;
}

}  // namespace

std::string Report::Table() const {
    const char* pattern = "%-58s %10s %-8s %-20s %-10s %s\n";
    std::string out = Format(pattern, "measure", "median", "unit", "spread (min..max)", "target", "verdict");
    for (const Row& row : rows) {
        if (row.section) {
            out += "-- " + row.title + "\n";
            continue;
        }
        const Figure& f = figures[row.figure];
        std::string target, verdict;
        if (f.target.set) {
            target = (f.target.atLeast ? ">= " : "< ") + Number(f.target.limit);
            verdict = TargetMet(f) ? "pass" : "FAIL";
            if (!f.target.why.empty()) verdict += " (" + f.target.why + ")";
        }
        if (!f.note.empty()) verdict += (verdict.empty() ? "" : "  ") + f.note;
        // This has to come before the count test: a figure in words also has count 0 and would be
        // printed as n/a.
        if (!f.text.empty()) {
            out += Format(pattern, "  " + f.label, FirstWord(f.text), "", "", "", f.text);
            continue;
        }
        if (f.spread.count == 0) {
            out += Format(pattern, "  " + f.label, "n/a", f.unit, "", target, verdict);
            continue;
        }
        const std::string spread =
            f.spread.count > 1 ? Number(f.spread.min) + " .. " + Number(f.spread.max) : "(one run)";
        out += Format(pattern, "  " + f.label, Number(f.spread.median), f.unit, spread, target, verdict);
    }
    return out;
}

// Figures sit at the top level beside "spread", "targets", "units" and "meta", which are assigned
// last, so a figure must not use one of those names as its key.
nlohmann::ordered_json Report::Json(const nlohmann::ordered_json& meta) const {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    nlohmann::ordered_json spreads = nlohmann::ordered_json::object();
    nlohmann::ordered_json targets = nlohmann::ordered_json::object(), units = nlohmann::ordered_json::object();
    for (const Figure& f : figures) {
        units[f.key] = f.unit;
        if (!f.text.empty()) {
            out[f.key] = f.text;
        } else if (f.spread.count > 0) {
            out[f.key] = f.spread.median;
            spreads[f.key] = {{"min", f.spread.min}, {"max", f.spread.max}, {"q1", f.spread.q1},
                              {"q3", f.spread.q3}, {"count", f.spread.count}};
        } else {
            // Null keeps the key in the file, so an unmeasured figure can be told from one the run
            // does not know.
            out[f.key] = nullptr;
        }
        if (f.target.set)
            targets[f.key] = {{"limit", f.target.limit}, {"atLeast", f.target.atLeast}, {"met", TargetMet(f)}};
    }
    out["spread"] = spreads;
    out["targets"] = targets;
    out["units"] = units;
    out["meta"] = meta;
    return out;
}

std::string CompareTable(const nlohmann::ordered_json& before, const nlohmann::ordered_json& after) {
    // The figures in the order the newer run has them, then any only the older has.
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const nlohmann::ordered_json* run : {&after, &before}) {
        if (!run->is_object()) continue;
        for (auto it = run->begin(); it != run->end(); ++it) {
            // The nested objects such as "spread" and "meta" are filtered out by their type, not
            // by name.
            if (!(it->is_number() || it->is_null() || it->is_string()) || seen.count(it.key())) continue;
            seen.insert(it.key());
            keys.push_back(it.key());
        }
    }
    // Null and absent both return false. The contains test must come first, because indexing a
    // const object with a missing key is undefined.
    auto value = [](const nlohmann::ordered_json& run, const std::string& key, double* v) {
        if (!run.is_object() || !run.contains(key) || !run[key].is_number()) return false;
        *v = run[key].get<double>();
        return true;
    };
    const char* pattern = "%-40s %12s %12s %10s %s\n";
    std::string out = Format(pattern, "figure", "before", "after", "after/bef", "");
    auto words = [](const nlohmann::ordered_json& run, const std::string& key) {
        if (!run.is_object() || !run.contains(key) || !run[key].is_string()) return std::string("-");
        return FirstWord(run[key].get<std::string>());
    };
    for (const std::string& key : keys) {
        // Words in either run make it a row of words; the side that lacks them shows "-".
        if ((after.contains(key) && after[key].is_string()) || (before.contains(key) && before[key].is_string())) {
            out += Format(pattern, key, words(before, key), words(after, key), "-", "");
            continue;
        }
        double a = 0, b = 0;
        const bool hasBefore = value(before, key, &a), hasAfter = value(after, key, &b);
        std::string ratio = "-";
        // An old value of 0 gives no ratio. From 20000 to 60000 the ratio is 3.000.
        if (hasBefore && hasAfter && a != 0) {
            char text[32];
            std::snprintf(text, sizeof text, "%.3f", b / a);
            ratio = text;
        }
        std::string unit;
        // Units come from the newer run, so a figure that just the older one has is shown without
        // a unit.
        if (after.is_object() && after.contains("units") && after["units"].contains(key) &&
            after["units"][key].is_string())
            unit = after["units"][key].get<std::string>();
        out += Format(pattern, key, hasBefore ? Number(a) : "-", hasAfter ? Number(b) : "-", ratio, unit);
    }
    return out;
}
