// The benchmark's arithmetic, verdicts, JSON and comparison (not its timings).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "bench/bench_stats.h"

// The expected quartiles follow the interpolation by hand: {9, 1, 5} sorts to 1, 5, 9, q1 lies at
// position 0.5 and gives 1 + 4 * 0.5 = 3, and q3 at position 1.5 gives 7.
TEST(BenchSummarize, MedianQuartilesAndRangeOfUnsortedSamples) {
    struct Case {
        std::vector<double> samples;
        double median, q1, q3, min, max;
    } cases[] = {
        {{5}, 5, 5, 5, 5, 5},
        {{4, 1}, 2.5, 1.75, 3.25, 1, 4},
        {{9, 1, 5}, 5, 3, 7, 1, 9},
        {{7, 1, 3, 5}, 4, 2.5, 5.5, 1, 7},
        {{100, 2, 1, 3, 4}, 3, 2, 4, 1, 100},  // one slow round moves the range, not the median
    };
    for (const Case& c : cases) {
        const Spread s = Summarize(c.samples);
        // Finite samples must all be counted, so the count equals the input size here.
        EXPECT_EQ(s.count, int(c.samples.size()));
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.q1, c.q1);
        EXPECT_DOUBLE_EQ(s.q3, c.q3);
        EXPECT_DOUBLE_EQ(s.min, c.min);
        EXPECT_DOUBLE_EQ(s.max, c.max);
    }
}

// A failed round is represented by a non-finite sample. It must shrink the count rather than spoil
// the median.
TEST(BenchSummarize, FailedRoundsAreLeftOutAndNoneMeansNotMeasured) {
    EXPECT_EQ(Summarize({}).count, 0);
    EXPECT_EQ(Summarize({NAN, INFINITY}).count, 0);
    // With NaN dropped, 2 and 4 remain and the median is halfway between them, 3.
    const Spread s = Summarize({NAN, 2, 4});
    EXPECT_EQ(s.count, 2);
    EXPECT_DOUBLE_EQ(s.median, 3);
}

// The cases sit right at the limit: 0.6 misses "below 0.6", while 60000 meets "at least 60000".
// The unmeasured case carries the value 0, which would pass if it were looked at, and the last
// case has no target.
TEST(BenchTargets, BelowOrAtLeastTheLimitAndNeverMetUnmeasured) {
    struct Case {
        Target target;
        double value;
        bool measured, met;
    } cases[] = {
        {{true, false, 0.6, {}}, 0.59, true, true},  {{true, false, 0.6, {}}, 0.6, true, false},
        {{true, true, 60000, {}}, 60000, true, true}, {{true, true, 60000, {}}, 59999, true, false},
        {{true, false, 0.6, {}}, 0, false, false},    {{}, 123, true, true},
    };
    for (const Case& c : cases) {
        Report report;
        // Both calls return a reference into the report. It stays valid for setting the target
        // because no other figure is added.
        Figure& f = c.measured ? report.AddValue("x", "x", "", c.value) : report.Missing("x", "x", "", "why");
        f.target = c.target;
        EXPECT_EQ(TargetMet(f), c.met) << c.value;
        // With a single figure in the report, the overall verdict has to equal that figure's own.
        EXPECT_EQ(report.AllTargetsMet(), c.met);
    }
}

// The rows cover a figure with several samples, a single value, an unmeasured one and one in
// words, so each way of printing a figure is used.
TEST(BenchReport, TableShowsMedianSpreadAndVerdicts) {
    Report report;
    report.Section("frames");
    // The median of the three is 1.3, which is not below 0.6, so this row supplies the FAIL; 70000
    // against at least 60000 supplies the pass.
    report.Add("typical_frame_ratio", "typical Playing frame, warm", "copies", Summarize({1.5, 1.2, 1.3}))
        .target = Target{true, false, 0.6, {}};
    report.AddValue("autoplay_fps", "autoplay", "fps", 70000).target = Target{true, true, 60000, {}};
    report.Missing("present_1280x960_us", "present", "us", "no X server");
    report.AddText("live_renderer", "renderer chosen", "own (no graphics device)");
    const std::string table = report.Table();
    EXPECT_NE(table.find("own (no graphics device)"), std::string::npos) << table;
    EXPECT_NE(table.find("-- frames"), std::string::npos);
    EXPECT_NE(table.find("1.300"), std::string::npos) << table;
    EXPECT_NE(table.find("1.200 .. 1.500"), std::string::npos) << table;
    EXPECT_NE(table.find("FAIL"), std::string::npos) << table;
    EXPECT_NE(table.find("pass"), std::string::npos) << table;
    EXPECT_NE(table.find("no X server"), std::string::npos) << table;
    // The one missed target decides this. The unmeasured figure has no target and so does not
    // count against the report.
    EXPECT_FALSE(report.AllTargetsMet());
}

TEST(BenchReport, JsonHoldsMediansSpreadsTargetsAndNullForUnmeasured) {
    Report report;
    // The median of 2, 1, 3 is 2, above the limit of 1.5, so "met" must come out false.
    report.Add("busy_frame_ratio", "busy", "copies", Summarize({2, 1, 3})).target = Target{true, false, 1.5, {}};
    report.Missing("windowed_fps", "windowed", "fps", "no X server");
    report.AddText("live_renderer", "renderer chosen", "opengl on llvmpipe");
    const nlohmann::ordered_json j = report.Json({{"host", "here"}});
    // Round-trips through text as a comparison reads it.
    const nlohmann::ordered_json back = nlohmann::ordered_json::parse(j.dump());
    EXPECT_DOUBLE_EQ(back["busy_frame_ratio"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(back["spread"]["busy_frame_ratio"]["min"].get<double>(), 1);
    EXPECT_DOUBLE_EQ(back["spread"]["busy_frame_ratio"]["max"].get<double>(), 3);
    EXPECT_EQ(back["spread"]["busy_frame_ratio"]["count"].get<int>(), 3);
    EXPECT_FALSE(back["targets"]["busy_frame_ratio"]["met"].get<bool>());
    // An unmeasured figure keeps its key with null but gets no entry under "spread", which would
    // otherwise hold meaningless zeros.
    EXPECT_TRUE(back["windowed_fps"].is_null());
    EXPECT_FALSE(back["spread"].contains("windowed_fps"));
    EXPECT_EQ(back["units"]["busy_frame_ratio"], "copies");
    EXPECT_EQ(back["meta"]["host"], "here");
    EXPECT_EQ(back["live_renderer"], "opengl on llvmpipe");
}

namespace {

// Searching for a newline, the key and a space ties the match to a whole first column, so neither
// a longer key nor a word further along the line is taken. In "h\nabc 1\n" the key abc is found at
// 1 and the line returned is "abc 1". An absent key gives an empty string.
std::string LineOf(const std::string& table, const std::string& key) {
    const size_t at = table.find("\n" + key + " ");
    if (at == std::string::npos) return {};
    return table.substr(at + 1, table.find('\n', at + 1) - at - 1);
}

}  // namespace

TEST(BenchCompare, EachFigureBesideItsOldValueWithTheRatio) {
    // The two runs overlap in two figures; "gone" is in the old run alone, and "new_figure" and
    // the null "windowed_fps" in the new one. The nested objects are there to prove they are
    // skipped.
    const nlohmann::ordered_json before = {{"autoplay_fps", 20000}, {"busy_frame_ratio", 2.0}, {"gone", 5},
                                   {"spread", {{"autoplay_fps", {{"min", 1}}}}}, {"meta", {{"host", "a"}}}};
    const nlohmann::ordered_json after = {{"autoplay_fps", 60000}, {"busy_frame_ratio", 1.0}, {"new_figure", 7},
                                  {"windowed_fps", nullptr}, {"units", {{"autoplay_fps", "fps"}}},
                                  {"live_renderer", "own (no graphics device)"}};
    const std::string table = CompareTable(before, after);
    const std::string fps = LineOf(table, "autoplay_fps");
    EXPECT_NE(fps.find("20000"), std::string::npos) << table;
    EXPECT_NE(fps.find("60000"), std::string::npos) << table;
    // 60000 / 20000 is new over old, so a rise gives more than 1; the halved figure below gives
    // 0.500.
    EXPECT_NE(fps.find("3.000"), std::string::npos) << table;
    EXPECT_NE(fps.find("fps"), std::string::npos) << table;
    EXPECT_NE(LineOf(table, "busy_frame_ratio").find("0.500"), std::string::npos) << table;
    // A figure only one run has, or one not measured, has no ratio.
    for (const char* key : {"gone", "new_figure", "windowed_fps"}) {
        // Splitting on blanks works because the first four columns are filled, with "-" where
        // there is no value, so the fourth word is the ratio.
        std::istringstream words(LineOf(table, key));
        std::string name, was, now, ratio;
        ASSERT_TRUE(words >> name >> was >> now >> ratio) << key << "\n" << table;
        EXPECT_EQ(ratio, "-") << key;
    }
    // In the newer run's order, then what only the older run had.
    size_t last = 0;
    for (const char* key : {"autoplay_fps", "busy_frame_ratio", "new_figure", "windowed_fps", "gone"}) {
        // Rows must appear at growing offsets. The header line comes first, so even the first key
        // lies beyond 0.
        const size_t at = table.find("\n" + std::string(key) + " ");
        EXPECT_GT(at, last) << key << "\n" << table;
        last = at;
    }
    // A figure in words: its first word, old and new.
    std::istringstream renderer(LineOf(table, "live_renderer"));
    std::string figure, was, now;
    ASSERT_TRUE(renderer >> figure >> was >> now) << table;
    // The old run lacks this figure, hence "-"; the new text is cut at its first space, leaving
    // "own".
    EXPECT_EQ(was, "-");
    EXPECT_EQ(now, "own");
    // The nested objects are not figures.
    for (const char* key : {"spread", "meta", "units"}) EXPECT_TRUE(LineOf(table, key).empty()) << key;
}
