#pragma once

/// How a long loop in logic reports how far it has come, without knowing
/// of any window. The shared progress window "工作进度" implements it; it
/// closes itself when the position reaches the maximum.
class Progress
{
public:
    virtual ~Progress() = default;

    virtual void setMinimum(int minimum) = 0;
    virtual void setMaximum(int maximum) = 0;
    virtual void setPosition(int position) = 0;

    void setRange(int minimum, int maximum)
    {
        setMinimum(minimum);
        setMaximum(maximum);
    }
};

/// For callers that have nobody to report to.
class NoProgress : public Progress
{
public:
    void setMinimum(int) override {}
    void setMaximum(int) override {}
    void setPosition(int) override {}
};
