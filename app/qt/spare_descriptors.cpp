#include "qt/spare_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace rq {

SpareDescriptors::SpareDescriptors(int count) : count_(count > 0 ? static_cast<std::size_t>(count) : 0)
{
    held_.reserve(count_);
    TakeBack();
}

SpareDescriptors::~SpareDescriptors() { GiveUp(); }

void SpareDescriptors::GiveUp() noexcept
{
    for (const int fd : held_)
        close(fd);
    held_.clear();
}

void SpareDescriptors::TakeBack() noexcept
{
    while (held_.size() < count_) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        held_.push_back(fd);
    }
}

SpareDescriptors::Lent::Lent(SpareDescriptors& spares) noexcept : spares_(spares) { spares_.GiveUp(); }

SpareDescriptors::Lent::~Lent() { spares_.TakeBack(); }

}  // namespace rq
