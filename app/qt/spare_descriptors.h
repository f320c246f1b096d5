#pragma once

#include <vector>

namespace rq {

// Descriptors held in reserve for what must still work when the process has
// used up its own: a number of them opened on /dev/null (close-on-exec) at
// construction, given up for the lifetime of a Lent, taken back at its end
// as far as the system lets (the rest at the end of a later one).
class SpareDescriptors {
public:
    explicit SpareDescriptors(int count);
    ~SpareDescriptors();
    SpareDescriptors(const SpareDescriptors&) = delete;
    SpareDescriptors& operator=(const SpareDescriptors&) = delete;

    class Lent {
    public:
        explicit Lent(SpareDescriptors& spares) noexcept;
        ~Lent();
        Lent(const Lent&) = delete;
        Lent& operator=(const Lent&) = delete;

    private:
        SpareDescriptors& spares_;
    };

private:
    void GiveUp() noexcept;
    void TakeBack() noexcept;

    std::size_t count_;
    std::vector<int> held_;  // room for count_ from the start: taking back allocates nothing
};

}  // namespace rq
