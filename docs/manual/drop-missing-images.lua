-- Drops pictures whose files are not there (the editor pictures, before the
-- renderer can make them), so the manual builds either way.
local function exists(path)
  local f = io.open(path, "rb")
  if f then f:close() return true end
  return false
end

local function keep(image)
  return image.src:match("^https?:") or exists(image.src)
end

function Para(para)
  if #para.content == 1 and para.content[1].t == "Image" and not keep(para.content[1]) then
    return {}
  end
end

function Image(image)
  if not keep(image) then return {} end
end

