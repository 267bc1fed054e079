// Writes the hostile service answers into a folder, one file each, as seeds for the fuzz
// targets: the fuzzer starts from what already broke the browser once.
#include <fstream>
#include <iostream>

#include "support/HostileReplies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: hostile_seeds FOLDER\n";
        return 2;
    }
    for (const THostileReply& reply : HostileReplies()) {
        std::ofstream out(std::string(argv[1]) + "/hostile-" + reply.name, std::ios::binary);
        out << reply.body;
        if (!out) return 1;
    }
    return 0;
}
