#pragma once
// Paging a server list whose pages count from 1. A step past either end stays (on page 1 when
// there are no pages), toasts and returns false: the caller asks for nothing.
namespace ListPager {

bool Previous(int& page);
bool Next(int& page, int total);

}  // namespace ListPager
