#include "line_options.h"

#include <iterator>

namespace rq::cli {

namespace {

template <typename Value>
struct Word {
    const char* text;
    Value value;
};

const Word<LineRequest::Parity> parities[] = {
    {"nenhuma", LineRequest::Parity::None},
    {"par", LineRequest::Parity::Even},
    {"ímpar", LineRequest::Parity::Odd},
    {"impar", LineRequest::Parity::Odd},
    {"\xEDmpar", LineRequest::Parity::Odd},  // from a Latin-1 terminal
};

const Word<LineRequest::Flow> flows[] = {
    {"nenhum", LineRequest::Flow::None},
    {"rtscts", LineRequest::Flow::RtsCts},
    {"xonxoff", LineRequest::Flow::XonXoff},
};

template <typename Value, std::size_t count>
bool ReadWord(const std::string& text, const Word<Value> (&words)[count], Value& value)
{
    for (const Word<Value>& word : words) {
        if (text == word.text) {
            value = word.value;
            return true;
        }
    }
    return false;
}

// The first word of a value: the one the messages use.
template <typename Value, std::size_t count>
const char* WordOf(const Word<Value> (&words)[count], Value value)
{
    for (const Word<Value>& word : words) {
        if (word.value == value)
            return word.text;
    }
    return "";
}

bool ReadOneOf(const std::string& value, int first, int second, int& number)
{
    if (value.size() != 1 || (value[0] - '0' != first && value[0] - '0' != second))
        return false;
    number = value[0] - '0';
    return true;
}

}  // namespace

bool ReadSpeed(const std::string& value, LineRequest& line)
{
    for (unsigned long speed : LineSpeeds) {
        if (value == std::to_string(speed)) {
            line.speed = speed;
            return true;
        }
    }
    return false;
}

bool ReadParity(const std::string& value, LineRequest& line) { return ReadWord(value, parities, line.parity); }

bool ReadDataBits(const std::string& value, LineRequest& line) { return ReadOneOf(value, 7, 8, line.dataBits); }

bool ReadStopBits(const std::string& value, LineRequest& line) { return ReadOneOf(value, 1, 2, line.stopBits); }

bool ReadFlow(const std::string& value, LineRequest& line) { return ReadWord(value, flows, line.flow); }

std::string SpeedList()
{
    std::string list;
    for (std::size_t index = 0; index < std::size(LineSpeeds); ++index) {
        if (index > 0)
            list += index + 1 == std::size(LineSpeeds) ? " ou " : ", ";
        list += std::to_string(LineSpeeds[index]);
    }
    return list;
}

std::string LineOptionText(LineSetting setting, const LineRequest& line)
{
    switch (setting) {
    case LineSetting::None: return {};
    case LineSetting::Speed: return "--velocidade " + std::to_string(line.speed);
    case LineSetting::Parity: return std::string("--paridade ") + WordOf(parities, line.parity);
    case LineSetting::DataBits: return "--bits " + std::to_string(line.dataBits);
    case LineSetting::StopBits: return "--parada " + std::to_string(line.stopBits);
    case LineSetting::Flow: return std::string("--controle ") + WordOf(flows, line.flow);
    }
    return {};
}

std::string LineOptionsText(const LineRequest& line)
{
    std::string text;
    const bool set[] = {line.speed != 0, line.parity != LineRequest::Parity::AsItIs, line.dataBits != 0,
                        line.stopBits != 0, line.flow != LineRequest::Flow::AsItIs};
    const LineSetting settings[] = {LineSetting::Speed, LineSetting::Parity, LineSetting::DataBits,
                                    LineSetting::StopBits, LineSetting::Flow};
    for (std::size_t index = 0; index < std::size(settings); ++index) {
        if (set[index])
            text += (text.empty() ? "" : " ") + LineOptionText(settings[index], line);
    }
    return text;
}

}  // namespace rq::cli
