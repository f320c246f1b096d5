#include "win32/form_description.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace rq {

namespace {

// The resource is a run of 16-bit units: numbers, and texts ended by a 0.
class Units {
public:
    Units(const void* data, std::size_t size) : data_(static_cast<const unsigned char*>(data)), count_(size / 2)
    {
    }

    bool AtEnd() const { return next_ == count_; }

    int Number()
    {
        return static_cast<std::int16_t>(Unit());
    }

    std::wstring Text()
    {
        std::wstring text;
        for (wchar_t unit = Unit(); unit != 0; unit = Unit())
            text += unit;
        return text;
    }

private:
    wchar_t Unit()
    {
        if (next_ == count_)
            throw std::runtime_error("the form description ends early");
        std::uint16_t unit;
        std::memcpy(&unit, data_ + 2 * next_++, sizeof unit);
        return static_cast<wchar_t>(unit);
    }

    const unsigned char* data_;
    std::size_t count_;
    std::size_t next_ = 0;
};

}  // namespace

FormDescription ReadFormDescription(const void* data, std::size_t size)
{
    Units units(data, size);
    FormDescription form;
    form.name = units.Text();
    form.caption = units.Text();
    form.fontName = units.Text();
    form.left = units.Number();
    form.top = units.Number();
    form.width = units.Number();
    form.height = units.Number();
    form.fontHeight = units.Number();
    while (!units.AtEnd()) {
        DesignedControl control;
        const int kind = units.Number();
        if (kind < static_cast<int>(ControlKind::Label) || kind > static_cast<int>(ControlKind::Edit))
            throw std::runtime_error("the form description has a control of kind " + std::to_string(kind));
        control.kind = static_cast<ControlKind>(kind);
        control.name = units.Text();
        control.text = units.Text();
        control.left = units.Number();
        control.top = units.Number();
        control.width = units.Number();
        control.height = units.Number();
        control.fontHeight = units.Number();
        control.bold = units.Number() != 0;
        control.tabOrder = units.Number();
        form.controls.push_back(std::move(control));
    }
    return form;
}

FormDescription LoadFormDescription(HMODULE module, const wchar_t* name)
{
    // Resources stay mapped while the module is loaded; nothing to free.
    HRSRC found = FindResourceW(module, name, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        throw std::runtime_error("the program has no form description");
    return ReadFormDescription(data, SizeofResource(module, found));
}

}  // namespace rq
