local s = 'x' for i = 1, 18 do s = s .. s end
local t, u = s .. 'y', s .. 'z'
N = 0 while true do if t < u then N = N + 1 end end