/*
 * Tests the controller simulator's layout language: parsing text into variables, registers and
 * settings, applying them to a Controller, and advancing its cycle clock so generators and loops
 * move values. parse reads a string under the source name "test", so faults must carry "test:" and
 * a line number. lines reads a file with any trailing carriage return cut, so CRLF files compare
 * equal.
 */
#include "sim/layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

using ctrlsim::Controller;
using ctrlsim::Layout;

namespace {

// A file that cannot be opened gives an empty list.
std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
    }
    return out;
}

Layout parse(const std::string& text) {
    std::istringstream in(text);
    return Layout::parse(in, "test");
}

TEST(Layout, StatementsSetUpTheController) {
    // Numbers may be decimal, 0x hex or $ hex, and # starts a comment. var and float add to the
    // address table in order, sfr adds a register, word only sets memory, and gen names its target
    // by address or by name in any case, as SPEED for speed.
    Layout layout = parse("plugcode $2A51\n"
                          "state on   # comment\n"
                          "var speed 0x0400 -2\n"
                          "float torque 0x0480 12.5\n"
                          "var flags 0x0484 0xFFFF\n"
                          "sfr ADRES0 0xFF22 7\n"
                          "word 0x0010 32768\n"
                          "gen SPEED sine 1000 100 0 90\n"
                          "gen 0xFF22 counter 0 1\n");
    ASSERT_EQ(layout.variables().size(), 3u);
    EXPECT_EQ(layout.variables()[1].name, "torque");
    EXPECT_EQ(layout.registers()[0].address, 0xFF22);

    Controller c;
    layout.apply(c);
    // The plugcode lands in register 8, and state on leaves bit 0x20 of register 7 clear.
    EXPECT_EQ(c.reg(8), 0x2A51);
    EXPECT_EQ(c.reg(7) & 0x20, 0) << "on";
    EXPECT_EQ(c.addressTable(), (std::vector<uint16_t>{0x0400, 0x0480, 0x0484}));
    EXPECT_FLOAT_EQ(c.floatAt(0x0480), 12.5f);
    EXPECT_EQ(c.word(0x0484), 0xFFFF);
    // 32768 reads back as 0x8000; speed's start value of -2 is already replaced by the generator's
    // output.
    EXPECT_EQ(c.word(0x0010), 0x8000);
    EXPECT_EQ(c.word(0x0400), 1000) << "the generator's phase puts the sine at its peak";
    // advance(50) moves the counter at 0xFF22 from 0 to 50, one per step, and the sine from its
    // peak to its trough, so 50 steps are half its period.
    c.advance(50);
    EXPECT_EQ(int16_t(c.word(0x0400)), -1000);
    EXPECT_EQ(c.word(0xFF22), 50);
}

TEST(Layout, FaultsNameTheirLine) {
    const char* bad[] = {
        "var x 0x10000",       "var x",
        "state maybe",         "gen nobody sine 1 1",
        "gen 0x10 square 1 1", "gen 0x10 sine 1 0",
        "word 0x10 70000",     "frobnicate 1",
        "float f 0x10 twelve", "plugcode 1 2",
    };
    for (const char* line : bad) {
        try {
            parse(std::string("plugcode 1\n\n") + line + "\n");
            ADD_FAILURE() << "accepted: " << line;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("test:3:"), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened throws the same error type as a bad statement.
    EXPECT_THROW(Layout::load("/nonexistent/ctrlsim.layout"), std::runtime_error);
}

TEST(Layout, LoopMakesAVariableFollowItsSetpoint) {
    // The loop line makes n_ist the output, n_soll the setpoint and kp_n and ki_n the gains;
    // output and setpoint both start at 300, so nothing should move.
    const std::string vars = "var n_ist 0x0100 300\n"
                             "var n_soll 0x0102 300\n"
                             "var kp_n 0x0104 256\n"
                             "var ki_n 0x0106 410\n";
    // The words after the output in two orders, times in three units.
    for (const char* loop : {"loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20ms 2ms\n",
                             "loop N_IST plant 0.02s 2000us ki 0x0106 kp kp_n setpoint n_soll\n"}) {
        SCOPED_TRACE(loop);
        // period 500us makes cyclePeriod() return 0.5 while the default is 1, so the period is
        // counted in milliseconds; 20ms equals 0.02s and 2ms equals 2000us.
        Layout layout = parse("period 500us\n" + vars + loop);
        Controller c;
        layout.apply(c);
        EXPECT_EQ(c.cyclePeriod(), 0.5);
        c.advance(100);
        EXPECT_EQ(c.word(0x0100), 300) << "at rest where it started";
        // The setpoint is written as the 16-bit pattern of -1000; after 500 steps the output must
        // equal it exactly.
        c.setWord(0x0102, uint16_t(-1000));
        c.advance(500);
        EXPECT_EQ(int16_t(c.word(0x0100)), -1000);
    }

    // Without a period the cycle stays 1 ms; noise is seeded.
    auto noisy = [&](const char* seed) {
        Controller c;
        parse(vars + "loop n_ist setpoint n_soll kp kp_n ki ki_n plant 20 0 noise 1% " + seed)
            .apply(c);
        EXPECT_EQ(c.cyclePeriod(), 1);
        std::vector<uint16_t> out;
        for (int i = 0; i < 50; ++i) {
            c.advance(1);
            out.push_back(c.word(0x0100));
        }
        return out;
    };
    EXPECT_EQ(noisy("seed 5"), noisy("seed 5"));
    EXPECT_NE(noisy("seed 5"), noisy("seed 6"));
}

TEST(Layout, LoopFaultsNameTheirLineAndCause) {
    struct Case {
        const char* words; // after "loop 0x10 "
        const char* cause;
    };
    // Causes cover a missing plant or ki, the output reused as the setpoint, a repeated word, a
    // zero time constant, a dead time that is negative or 1.5s against a time constant of 1, an
    // unknown unit, noise over 100% or without a value, a negative seed, an unknown name and an
    // unknown word.
    const Case bad[] = {
        {"setpoint 0x12 kp 0x14 ki 0x16", "loop needs plant"},
        {"setpoint 0x12 kp 0x14 plant 1 0", "loop needs ki"},
        {"setpoint 0x10 kp 0x14 ki 0x16 plant 1 0", "also one of its inputs"},
        {"setpoint 0x12 setpoint 0x12 kp 0x14 ki 0x16 plant 1 0", "setpoint twice"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 0 0", "time constant"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1ms -1ms", "dead time"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1 1.5s", "dead time"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1h 0", "not a time: 1h"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1 0 noise 120%", "noise"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1 0 noise", "noise needs a value"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1", "plant needs a value"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1 0 seed -1", "not a seed"},
        {"setpoint nobody kp 0x14 ki 0x16 plant 1 0", "not an address: nobody"},
        {"setpoint 0x12 kp 0x14 ki 0x16 plant 1 0 gain 2", "unknown loop word: gain"},
    };
    for (const Case& t : bad) {
        try {
            parse(std::string("plugcode 1\n\nloop 0x10 ") + t.words + "\n");
            ADD_FAILURE() << "accepted: " << t.words;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // Here the message must start with the location, not just contain it.
            EXPECT_EQ(what.rfind("test:3: ", 0), 0u) << what;
            EXPECT_NE(what.find(t.cause), std::string::npos) << what;
        }
    }
    // A period must be one positive time not above some bound, as 2s fails; it may come after the
    // loop it drives.
    for (const char* period : {"period 0", "period 2s", "period fast", "period 1 2"})
        EXPECT_THROW(parse(period), std::runtime_error) << period;
    EXPECT_NO_THROW(parse("loop 0x10 setpoint 0x12 kp 0x14 ki 0x16 plant 1 0\nperiod 10us"));
}

// The demo's project files must describe the controller that the demo layout
// simulates, or the demo shows wrong names at the addresses.
TEST(Layout, DemoProjectMatchesTheDemoLayout) {
    const std::string demo = CTRLSIM_DEMO_DIR;
    Layout layout = Layout::load(demo + "/ctrlsim.layout");

    std::vector<std::string> varlist = lines(demo + "/project/varlist.txt");
    // varlist.txt needs one NAME=value line per layout variable, in the layout's order, each with
    // a non-empty value after the equals sign.
    ASSERT_EQ(varlist.size(), layout.variables().size());
    for (std::size_t i = 0; i < varlist.size(); ++i) {
        auto eq = varlist[i].find('=');
        ASSERT_NE(eq, std::string::npos) << varlist[i];
        EXPECT_EQ(varlist[i].substr(0, eq), layout.variables()[i].name) << "line " << i + 1;
        EXPECT_FALSE(varlist[i].substr(eq + 1).empty()) << "scaling value on line " << i + 1;
    }

    std::map<std::string, uint16_t> registers;
    for (const Layout::Variable& r : layout.registers())
        registers[r.name] = r.address;
    std::size_t named = 0;
    // Lines are NAME=hex address; even # lines need an equals sign. Every other name must be a
    // layout register at that address, and the count check makes sure no register goes unlisted.
    for (const std::string& line : lines(demo + "/project/spezreg.txt")) {
        auto eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        if (line[0] == '#')
            continue;
        ++named;
        auto it = registers.find(line.substr(0, eq));
        ASSERT_NE(it, registers.end()) << line;
        EXPECT_EQ(std::stoul(line.substr(eq + 1), nullptr, 16), it->second) << line;
    }
    EXPECT_EQ(named, registers.size());

    Controller c;
    layout.apply(c);
    // Applying the layout must put every variable into the address table; the second variable is
    // then expected to change within 1000 cycles.
    ASSERT_EQ(c.addressTable().size(), layout.variables().size());
    uint16_t before = c.word(layout.variables()[1].address);
    c.advance(1000);
    EXPECT_NE(c.word(layout.variables()[1].address), before) << "n_ist moves";
}

} // namespace
