#pragma once
// Pieces of the program's global state put back to their start for the life of a scope: each
// reset runs as the scope begins and again as it ends, so neither the test before nor this one
// leaves its state to the next, whatever assertion ends the test early.
//     ScopedReset<&Menu::ResetForTesting, &PVTPref::ResetPVTPref> fresh;
// A fixture that reset in its constructor body and destructor holds one as its last member: it is
// made after the other members and goes before them, as those calls did.
template <auto... Resets>
class ScopedReset {
public:
    ScopedReset() { (Resets(), ...); }
    ~ScopedReset() { (Resets(), ...); }
    ScopedReset(const ScopedReset&) = delete;
    ScopedReset& operator=(const ScopedReset&) = delete;
};
