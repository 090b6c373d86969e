#pragma once

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

// A growable array of trivially copyable values that grows with realloc: large blocks are
// moved by remapping their pages instead of copying and touching them again, which keeps a
// multi-million-entry listing from paying for every doubling.
template <class T> class PodBuffer {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer& other) { *this = other; }
    PodBuffer& operator=(const PodBuffer& other)
    {
        if (this != &other) {
            resizeStorage(other.m_size);
            if (other.m_size != 0) // an empty buffer may hold no storage: memcpy takes no null
                std::memcpy(m_data, other.m_data, other.m_size * sizeof(T));
            m_size = other.m_size;
        }
        return *this;
    }
    ~PodBuffer() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    const T* data() const { return m_data; }
    const T& operator[](std::size_t i) const { return m_data[i]; }
    T& operator[](std::size_t i) { return m_data[i]; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }

    void push_back(const T& value)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void append(const T* values, std::size_t count)
    {
        if (m_size + count > m_capacity)
            grow(m_size + count);
        if (count != 0)
            std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void reserve(std::size_t count)
    {
        if (count > m_capacity)
            resizeStorage(count);
    }
    // New values are zero bytes.
    void resize(std::size_t count)
    {
        reserve(count);
        if (count > m_size)
            std::memset(static_cast<void*>(m_data + m_size), 0, (count - m_size) * sizeof(T));
        m_size = count;
    }
    void shrink_to_fit() { resizeStorage(m_size); }
    void clear() { m_size = 0; }
    // Empties it and gives its memory back.
    void release()
    {
        resizeStorage(0);
        m_size = 0;
    }

private:
    void grow(std::size_t needed)
    {
        std::size_t next = m_capacity ? m_capacity * 2 : 64;
        while (next < needed)
            next *= 2;
        resizeStorage(next);
    }
    void resizeStorage(std::size_t count)
    {
        if (count == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
            return;
        }
        void* moved = std::realloc(m_data, count * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        m_data = static_cast<T*>(moved);
        m_capacity = count;
    }

    T* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
