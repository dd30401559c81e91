#pragma once

namespace orvid {

// For the project's tests, which play several processes in one: kept out of the public header.
class OrvIdBuilderReset {
public:
    // The builder as a new process would create it, with the screen factory installed now.
    // References taken earlier stay valid.
    static void toNewProcess();
};

}  // namespace orvid
