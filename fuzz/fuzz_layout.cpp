// The simulator's layout file: any text. Parsing gives a layout or an error
// naming the source and line; a layout parses the same twice and applies to
// a controller, whose loops and generators then run for a while.

#include "fuzzcheck.h"
#include "sim/controller.h"
#include "sim/layout.h"

#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    ctrlsim::Layout layout;
    try {
        layout = ctrlsim::Layout::parse(in, "fuzz");
    } catch (const std::runtime_error& e) {
        FUZZ_CHECK(std::string(e.what()).rfind("fuzz:", 0) == 0);
        return 0;
    }
    std::istringstream again(text);
    const ctrlsim::Layout second = ctrlsim::Layout::parse(again, "fuzz");
    FUZZ_CHECK(second.variables().size() == layout.variables().size());
    FUZZ_CHECK(second.registers().size() == layout.registers().size());
    for (size_t i = 0; i < layout.variables().size(); ++i)
        FUZZ_CHECK(second.variables()[i].name == layout.variables()[i].name &&
                   second.variables()[i].address == layout.variables()[i].address);
    ctrlsim::Controller controller;
    layout.apply(controller);
    controller.advance(20);
    return 0;
}
