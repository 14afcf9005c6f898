#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// An allocator that leaves an element made without a value default-initialised (for a plain
// type: not written at all) instead of zeroing it, as std::allocator does.
template <typename T, typename Base = std::allocator<T>> class DefaultInitAllocator : public Base {
    using Traits = std::allocator_traits<Base>;

public:
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U, typename Traits::template rebind_alloc<U>>;
    };

    using Base::Base;

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args> void construct(U* place, Args&&... args) {
        Traits::construct(static_cast<Base&>(*this), place, std::forward<Args>(args)...);
    }
};

// A vector whose new plain elements are left unwritten until they are filled. The first write
// to a page of a large block is what has the system hand the page over, some microseconds
// each; zeroing a million rows' vector on one thread before filling it on all of them paid
// that on one thread, and paid it twice over for the writing.
template <typename T> using FillLaterVector = std::vector<T, DefaultInitAllocator<T>>;
