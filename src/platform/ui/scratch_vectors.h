#pragma once

#include <cassert>
#include <cstddef>
#include <deque>
#include <vector>

namespace ui {

// Working vectors of something done every frame (an event's path, a style's matching rules),
// lent for the length of one call and kept with their capacity for the next, so that the call
// allocates only while they grow. A call made inside another (a handler that dispatches again)
// borrows the next vector; leases end in the reverse order of their start. One thread only.
template <class T>
class ScratchVectors
{
public:
    class Lease
    {
    public:
        explicit Lease(ScratchVectors& pool) : _pool(&pool)
        {
            if (pool._vectors.size() == pool._depth) {
                pool._vectors.emplace_back();  // a deque: the vectors lent already stay put
            }
            _vector = &pool._vectors[pool._depth++];
        }
        Lease(Lease&& other) noexcept : _pool(other._pool), _vector(other._vector) { other._pool = nullptr; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease()
        {
            if (_pool) {
                assert(_vector == &_pool->_vectors[_pool->_depth - 1] && "leases end in reverse order");
                _vector->clear();
                --_pool->_depth;
            }
        }

        std::vector<T>& operator*() const { return *_vector; }
        std::vector<T>* operator->() const { return _vector; }

    private:
        ScratchVectors* _pool;
        std::vector<T>* _vector;
    };

    // An empty vector until the lease ends.
    Lease Borrow() { return Lease(*this); }

private:
    std::deque<std::vector<T>> _vectors;
    std::size_t _depth = 0;
};

}  // namespace ui
