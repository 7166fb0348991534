// Writes what the page takes of core's list of the programs as JSON, for the page's
// build (build.mjs): each program's name, its example answers, and the file it appends
// to (the page gives the run that file's size and last byte), in the list's order.
//
//   programs_json OUT.json

#include <fstream>
#include <iostream>
#include <string>

#include "programs.h"

namespace {

// The list's texts are ASCII without quotes or backslashes.
std::string quoted(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: programs_json OUT.json\n";
        return 2;
    }
    std::string json = "[";
    for (const core::Program& p : core::programs()) {
        json += std::string(json.size() > 1 ? ",\n " : "") + "{\"name\":" + quoted(p.name) +
                ",\"example\":" + quoted(p.example) + ",\"appended\":" + quoted(p.appended) + "}";
    }
    json += "]\n";
    std::ofstream out(argv[1], std::ios::binary);
    out << json;
    out.close();
    if (!out) {
        std::cerr << "programs_json: " << argv[1] << " not written\n";
        return 1;
    }
    return 0;
}
