// Reshaping a block instance: the triggers a block callback adds and deletes
// (on HYMSG_SETTINGSEDITED, say), and the links that must follow a deleted
// one. Apart from the instance's own code because the links on its inputs are
// kept by the context, on the instances they come from.
#include <algorithm>

#include "hy2/HyBehavior.h"
#include "HyLink.h"
#include "HyHostContext.h"

int HyBehavior::AddInput(const char* name) {
  input_names_.emplace_back(name ? name : "");
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  input_states_.Resize(input_count_);
  return static_cast<int>(input_count_) - 1;
}

int HyBehavior::AddOutput(const char* name) {
  output_names_.emplace_back(name ? name : "");
  output_states_.Resize(output_names_.size());
  return static_cast<int>(output_names_.size()) - 1;
}

int HyBehavior::DeleteInput(int index) {
  if (!Valid(index, input_count_)) return HY_ERR_INDEX;
  input_states_.Erase(Index(index), input_count_);
  input_names_.erase(input_names_.begin() + index);
  input_count_ = static_cast<std::uint32_t>(input_names_.size());
  // The links on this input are stored on the instances they come from.
  if (context_) context_->DeleteInputLinks(*this, index);
  return HY_OK;
}

int HyBehavior::DeleteOutput(int index) {
  if (!Valid(index, output_names_.size())) return HY_ERR_INDEX;
  output_states_.Erase(Index(index), output_names_.size());
  output_names_.erase(output_names_.begin() + index);
  std::erase_if(out_links_, [index](const HyLink& link) { return link.output == index; });
  for (HyLink& link : out_links_)
    if (link.output > index) --link.output;
  return HY_OK;
}
